"""Four times the work must take the shell at most five times as long.

The smaller size of each case takes some hundreds of milliseconds, so that what every line costs
(sending it and waiting for the prompt) weighs little. The sizes run in rounds. In each, the larger
runs once between two pairs of runs of the smaller, so that both are timed over about as long and
the host's speed, as it drifts, weighs on them alike; the verdict is the median of the rounds'
ratios. A line that does nothing is timed in each round too: were the smaller size's work, beside
that fixed cost, to grow with the square of the size, it would take nearly 16 times as long at 4
times the size, which the limit must still fail clearly.
"""

import time

import pytest
from figures import Figure, ratios, rounds
from harness import FatDisk, QemuMachine, Shell, image_path
from harness.shell import BOOT_SERVICE, VARIABLE_VENDOR, saved_variable

LARGEST_RATIO = 5
ROUNDS = 9
SQUARE = 16  # how much longer a square's work takes at 4 times the size
MIB = 1 << 20
IDLE_LINE = "echo > NUL"


def folder_of(count):
    return {f"{count}/file {i}": "" for i in range(count)}


def big_folder_of(count):
    """Of names that differ in their first characters. The host's tool that makes the disk tries
    a short name's numbered tails one by one, which takes it half a minute for 2000 names such as
    "file 1234", and minutes for twice as many."""
    return {f"{count}/{i} file": "" for i in range(count)}


def variables_of(count):
    data = (i.to_bytes(4, "little") for i in range(count))
    records = b"".join(saved_variable(f"V{i}", d, BOOT_SERVICE) for i, d in enumerate(data))
    guid = f"-guid {VARIABLE_VENDOR}"
    script = f"dmpstore -all -l %1\ndmpstore {guid}\ndmpstore {guid} -s saved\n"
    return {f"{count}.var": records, "dmpstore.nsh": script + f"dmpstore {guid} -d\n"}


# For each: the smaller size, the files for a size, and the line to time. The copies of "cp -r"
# need numbered short names, many alike.
WORK = {
    "script": (2000, lambda n: {f"{n}.nsh": "@echo %cwd% >v x\n" * n}, "{n}.nsh"),
    "pipe": (80000, lambda n: {f"{n}.txt": "a line of text\r\n" * n}, "type {n}.txt | echo > NUL"),
    "wildcard": (4000, big_folder_of, "probe find {n}\\* > NUL"),
    "ls": (5000, big_folder_of, "ls {n} > NUL"),
    "cp -r and rm": (500, folder_of, "churn.nsh {n} > NUL"),
    "cp": (64, lambda n: {f"{n}": bytes(n * MIB)}, "cp -q {n} copy > NUL"),
    "dmpstore": (1500, variables_of, "dmpstore.nsh {n}.var > NUL"),
}


@pytest.fixture
def disk_with(tmp_path):
    """Makes a disk of the files, with room for a copy of them. It goes with the test, as it may
    be large."""
    path = tmp_path / "disk.img"

    def make(files):
        size = sum(len(content) for content in files.values() if isinstance(content, (str, bytes)))
        disk = FatDisk(path, size_mib=64 + 2 * size // MIB)
        disk.add(files)
        return disk

    yield make
    path.unlink(missing_ok=True)


def timed(session, line, times=1):
    """A way to time the line: it gives the mean of `times` runs, one after the other."""

    def seconds():
        start = time.perf_counter()
        for _ in range(times):
            assert session.run(line) == ""
        return (time.perf_counter() - start) / times

    return seconds


def square_would_take(small, idle):
    """How many times as long the larger size would take, were the smaller's work, beside the
    fixed cost of a line, to grow with the square of the size."""
    return (idle + SQUARE * (small - idle)) / small


@pytest.mark.parametrize("name", WORK)
def test_the_time_grows_with_the_size(disk_with, name):
    size, files, line = WORK[name]
    probe = {"probe.efi": image_path("ShellProbe")}
    churn = {"churn.nsh": "mkdir copy\ncp -r %1 copy\nrm -q copy\n"}
    disk = disk_with({**probe, **churn, **files(size), **files(4 * size)})
    with QemuMachine(disks=[disk]) as machine:
        session = Shell(machine, disk)
        smaller, larger = line.format(n=size), line.format(n=4 * size)
        # The first run of each reads from the disk what later runs find in memory.
        for one in smaller, larger:
            timed(session, one)()
        pair = timed(session, smaller, times=2)
        before, larges, after, idles = rounds(
            ROUNDS, pair, timed(session, larger), pair, timed(session, IDLE_LINE)
        )
    smalls = [(one + other) / 2 for one, other in zip(before, after)]
    growth = ratios(larges, smalls)
    square = Figure(map(square_would_take, smalls, idles))
    print(f"\nshell {name}: 4 times the size takes {growth:.2f} times as long, from"
          f" {Figure(smalls):.3f} s; a square's would take {square:.1f}")  # fmt: skip
    assert square.median >= 2 * LARGEST_RATIO, "the smaller size is too short to tell a square"
    assert growth.median <= LARGEST_RATIO
