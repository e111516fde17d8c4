"""The pieces of a QEMU command line that the launcher, the tests and the benchmarks share."""

import os

POWER_MANAGEMENT_DEVICES = {"q35": "ICH9-LPC", "pc": "PIIX4_PM"}


def _file(path):
    return "format=raw,file=" + os.fspath(path).replace(",", ",,")


def machine(rom, variables, chipset="q35", memory=256, cpus=1, s3=False):
    """A machine without devices. `variables` may be None. `s3` offers suspend to RAM to the
    operating system, which only a ROM built with S3Supported can resume from."""
    command = ["qemu-system-x86_64", "-M", chipset, "-m", str(memory), "-smp", str(cpus)]
    command += ["-nodefaults", "-display", "none"]
    command += ["-global", f"{POWER_MANAGEMENT_DEVICES[chipset]}.disable_s3={int(not s3)}"]
    command += ["-drive", f"if=pflash,readonly=on,{_file(rom)}"]
    if variables:
        command += ["-drive", f"if=pflash,{_file(variables)}"]
    return command


def disk(index, path, drive_options="", device_options=""):
    drive = [f"if=none,id=disk{index}", _file(path), drive_options]
    device = [f"virtio-blk-pci,drive=disk{index}", device_options]
    return ["-drive", _options(drive), "-device", _options(device)]


def nic(index, backend="user", device_options=""):
    device = [f"virtio-net-pci,netdev=net{index},romfile=", device_options]
    return ["-netdev", f"{backend},id=net{index}", "-device", _options(device)]


def _options(parts):
    return ",".join(part for part in parts if part)
