"""Reading a LUN through Block I/O must come close to our own HTTP download."""

import contextlib
import functools
import random
import time

import pytest
from bench_http_boot import BACKED, ROUNDS, SIZE_MIB, fresh, speed
from figures import Figure, ratios, rounds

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
        machine = QemuMachine(
            variables=variables, disks=[disk], arguments=BACKED, **network.machine_options
        )
        with machine:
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
    lun, http = rounds(
        ROUNDS, functools.partial(lun_speed, tmp_path), functools.partial(speed, fresh, tmp_path)
    )
    (tmp_path / "a.img").unlink()
    ratio = ratios(lun, http)
    print(f"\niSCSI: {Figure(lun):.0f} MiB/s, {ratio:.2f} times HTTP boot's")
    assert ratio.median >= LEAST_RATIO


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
        machine = QemuMachine(
            variables=variables, disks=[disk], arguments=BACKED, **network.machine_options
        )
        with machine:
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
    clean, unlost, lossy, lun = rounds(
        ROUNDS,
        functools.partial(copy_speed, tmp_path),
        functools.partial(copy_speed, tmp_path, 0),
        functools.partial(copy_speed, tmp_path, LOSS_PERCENT),
        functools.partial(lun_speed, tmp_path),
    )
    (tmp_path / "a.img").unlink()
    of_the_lun, kept = ratios(clean, lun), ratios(lossy, unlost)
    print(f"\niSCSI cp: {Figure(clean):.0f} MiB/s, {of_the_lun:.2f} times the LUN's")
    print(
        f"iSCSI cp at {LOSS_PERCENT}% loss: {Figure(lossy):.0f} MiB/s, {kept:.2f} times its rate"
        " over the same link with none lost"
    )
    assert of_the_lun.median >= LEAST_COPY_RATIO
    assert kept.median >= LEAST_LOSSY_RATIO
