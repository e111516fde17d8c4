"""The time from QEMU's start to a loader and to the shell, against the legacy BIOS's to its own.
The two start in turn, in rounds, and the verdict is the median of the rounds' ratios."""

import time

import pytest
import qemu_command
from figures import Figure, ratios, rounds
from harness import BUILD, FatDisk, Machine, QemuMachine, image_path
from harness.paths import empty_variables

ROUNDS = 21
MIB = 1 << 20
LARGEST_SIZE = 1.5 * MIB

# mov dx, 0x3F8; mov al, '!'; out dx, al; cli; hlt; and the signature that ends a boot sector
SIGNATURE_AT, SIGNATURE = 510, b"\x55\xaa"
BOOT_SECTOR = bytes.fromhex("baf803 b021 ee fa f4").ljust(SIGNATURE_AT, b"\0") + SIGNATURE


def seconds_until(text, start_machine):
    start = time.perf_counter()
    with start_machine() as machine:
        machine.expect(text)
        return time.perf_counter() - start


@pytest.mark.parametrize("goal, text, largest_ratio", [
    ("a loader", "Hello from an image", 3),
    ("the shell", "UEFI Interactive Shell", 4),
])  # fmt: skip
def test_start(tmp_path, goal, text, largest_ratio):
    legacy_disk = tmp_path / "legacy.img"
    legacy_disk.write_bytes(BOOT_SECTOR.ljust(MIB, b"\0"))
    legacy = "qemu-system-x86_64 -M q35 -m 256 -nodefaults -display none -serial stdio".split()
    legacy += qemu_command.disk(0, legacy_disk)

    disk = FatDisk(tmp_path / "disk.img", table="gpt")
    if goal == "a loader":
        disk.add({"EFI/BOOT/BOOTX64.EFI": image_path("Hello")})
    variables = empty_variables(tmp_path / "variables.rom")

    def kestry():
        return seconds_until(text, lambda: QemuMachine(variables=variables, disks=[disk]))

    def bios():
        return seconds_until("!", lambda: Machine(legacy))

    ours, theirs = rounds(ROUNDS, kestry, bios)
    ratio = ratios(ours, theirs)
    print(f"\nto {goal}: {Figure(ours):.3f} s, {ratio:.2f} times the legacy BIOS's"
          f" {Figure(theirs):.3f} s")  # fmt: skip
    assert ratio.median <= largest_ratio


def test_size():
    sizes = [image.stat().st_size for image in (BUILD / "images").glob("*.efi")]
    print(f"\nthe {len(sizes)} images together: {sum(sizes) / MIB:.2f} MiB")
    assert 0 < sum(sizes) <= LARGEST_SIZE
