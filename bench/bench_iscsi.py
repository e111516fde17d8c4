"""Reading a LUN through Block I/O must come close to our own HTTP download."""

import contextlib
import random
import statistics
import time

import pytest
from bench_http_boot import SIZE_MIB, TRIES, fresh, speed

from harness import FatDisk, Network, QemuMachine, Shell, image_path
from harness.iscsi import Tgt, attempt, store_with

LEAST_RATIO = 0.7


def lun_speed(folder):
    """In MiB/s, with the probe's start and the prompt counted against it."""
    disk = FatDisk(folder / "probe.img")
    disk.add({"probe.efi": image_path("LunProbe")})
    variables = store_with(folder / "attempt.rom", attempt())
    with contextlib.closing(Network()) as network:
        Tgt(network, folder / "tgt.sock").add(folder / "a.img")
        with QemuMachine(variables=variables, disks=[disk], **network.machine_options) as machine:
            shell = Shell(machine, disk)
            began = time.monotonic()
            shell.run("probe read")
            seconds = time.monotonic() - began
            assert shell.last_error() == 0
    disk.path.unlink()
    return SIZE_MIB / seconds


@pytest.mark.network
def test_a_lun_reads_nearly_as_fast_as_http(tmp_path):
    (tmp_path / "a.img").write_bytes(random.randbytes(SIZE_MIB << 20))
    rounds = [(lun_speed(tmp_path), speed(fresh, tmp_path)) for _ in range(TRIES)]
    (tmp_path / "a.img").unlink()
    lun, http = map(statistics.median, zip(*rounds))
    print(f"\niSCSI: {lun:.0f} MiB/s, {lun / http:.1f} times HTTP boot's {http:.0f}")
    assert lun >= LEAST_RATIO * http


COPY_MIB = 64
LOSS_PERCENT = 2
# The file system's share of a copy's time, and what loss may cost it.
LEAST_COPY_RATIO = 0.5
LEAST_LOSSY_RATIO = 0.5


def copy_speed(folder, loss=None):
    """In MiB/s: the shell's cp of a file from the LUN's FAT to the local disk; with `loss`, over a
    link that loses that share of the frames from the copy on."""
    data = random.randbytes(COPY_MIB << 20)
    lun = FatDisk(folder / "lun.img", size_mib=COPY_MIB + 16)
    lun.add({"big.bin": data})
    disk = FatDisk(folder / "local.img", size_mib=COPY_MIB + 16)
    variables = store_with(folder / "attempt.rom", attempt())
    with contextlib.closing(Network()) as network:
        Tgt(network, folder / "tgt.sock").add(lun)
        with QemuMachine(variables=variables, disks=[disk], **network.machine_options) as machine:
            shell = Shell(machine, disk)
            if loss is not None:
                network.lose(loss)
            began = time.monotonic()
            shell.run("cp fs1:\\big.bin fs0:\\")
            seconds = time.monotonic() - began
            assert shell.last_error() == 0
    assert disk.read("big.bin") == data
    lun.path.unlink()
    disk.path.unlink()
    return COPY_MIB / seconds


@pytest.mark.network
@pytest.mark.lose
def test_a_file_copies_at_the_luns_pace_even_through_loss(tmp_path):
    (tmp_path / "a.img").write_bytes(random.randbytes(SIZE_MIB << 20))
    # As for HTTP boot, the loss is measured against the same link with none of its frames lost.
    rounds = [
        (copy_speed(tmp_path), copy_speed(tmp_path, 0), copy_speed(tmp_path, LOSS_PERCENT),
         lun_speed(tmp_path))
        for _ in range(TRIES)
    ]  # fmt: skip
    (tmp_path / "a.img").unlink()
    clean, unlost, lossy, lun = map(statistics.median, zip(*rounds))
    print(f"\niSCSI cp: {clean:.0f} MiB/s, {clean / lun:.2f} times the LUN's {lun:.0f}")
    print(
        f"iSCSI cp at {LOSS_PERCENT}% loss: {lossy:.0f} MiB/s, {lossy / unlost:.2f} times its"
        f" {unlost:.0f} over the same link with none lost"
    )
    assert clean >= LEAST_COPY_RATIO * lun
    assert lossy >= LEAST_LOSSY_RATIO * unlost
