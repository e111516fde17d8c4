"""Reading a LUN through Block I/O must come close to our own HTTP download."""

import contextlib
import random
import statistics
import time

from bench_http_boot import SIZE_MIB, TRIES, ours, speed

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


def test_a_lun_reads_nearly_as_fast_as_http(tmp_path):
    (tmp_path / "a.img").write_bytes(random.randbytes(SIZE_MIB << 20))
    rounds = [(lun_speed(tmp_path), speed(ours, tmp_path)) for _ in range(TRIES)]
    (tmp_path / "a.img").unlink()
    lun, http = map(statistics.median, zip(*rounds))
    print(f"\niSCSI: {lun:.0f} MiB/s, {lun / http:.1f} times HTTP boot's {http:.0f}")
    assert lun >= LEAST_RATIO * http
