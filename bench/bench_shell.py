"""Four times the work must take the shell at most five times as long."""

import statistics
import time

import pytest
from harness import FatDisk, QemuMachine, Shell, image_path
from harness.shell import BOOT_SERVICE, VARIABLE_VENDOR, saved_variable

LARGEST_RATIO = 5
TRIES = 5


def folder_of(count):
    return {f"{count}/file {i}": "" for i in range(count)}


def variables_of(count):
    data = (i.to_bytes(4, "little") for i in range(count))
    records = b"".join(saved_variable(f"V{i}", d, BOOT_SERVICE) for i, d in enumerate(data))
    guid = f"-guid {VARIABLE_VENDOR}"
    script = f"dmpstore -all -l %1\ndmpstore {guid}\ndmpstore {guid} -s saved\n"
    return {f"{count}.var": records, "dmpstore.nsh": script + f"dmpstore {guid} -d\n"}


# For each: the smaller size, the files for a size, and the line to time.
WORK = {
    "script": (1000, lambda n: {f"{n}.nsh": "@echo %cwd% >v x\n" * n}, "{n}.nsh"),
    "pipe": (5000, lambda n: {f"{n}.txt": "a line of text\r\n" * n}, "type {n}.txt | echo > NUL"),
    "wildcard": (500, folder_of, "probe find {n}\\* > NUL"),
    "ls": (500, folder_of, "ls {n} > NUL"),
    "cp -r and rm": (500, folder_of, "churn.nsh {n} > NUL"),
    "cp": (4, lambda n: {f"{n}": bytes(n << 20)}, "cp -q {n} copy > NUL"),
    "dmpstore": (300, variables_of, "dmpstore.nsh {n}.var > NUL"),
}


def seconds_for(session, line):
    start = time.perf_counter()
    assert session.run(line) == ""
    return time.perf_counter() - start


@pytest.mark.parametrize("name", WORK)
def test_the_time_grows_with_the_size(tmp_path, name):
    size, files, line = WORK[name]
    disk = FatDisk(tmp_path / "disk.img")
    disk.add({"probe.efi": image_path("ShellProbe"), **files(size), **files(4 * size)})
    disk.add({"churn.nsh": "mkdir copy\ncp -r %1 copy\nrm -q copy\n"})
    with QemuMachine(disks=[disk]) as machine:
        session = Shell(machine, disk)
        lines = line.format(n=size), line.format(n=4 * size)
        small, large = (
            statistics.median(seconds_for(session, one) for _ in range(TRIES)) for one in lines
        )
    print(f"\nshell {name}: 4 times the size takes {large / small:.1f} times as long")
    assert large / small <= LARGEST_RATIO
