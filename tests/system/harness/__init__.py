"""What system tests are written with. conftest.py has the fixtures and an example."""

from fat_disk import FatDisk

from .cd_image import make_iso
from .guest_os import grub_and_linux, guest_output
from .keys import Key, ctrl
from .linux import LinuxMachine
from .machine import Machine, MachineError
from .network import Network
from .paths import BUILD, ROOT, image_path, rom_path
from .qemu import Disk, Nic, QemuMachine
from .setup_screen import SetupScreen
from .shell import Image, Shell

__all__ = [
    "BUILD", "ROOT", "Disk", "FatDisk", "Key", "Machine", "MachineError", "Nic", "QemuMachine",
    "Image", "LinuxMachine", "SetupScreen", "Shell", "ctrl", "grub_and_linux", "guest_output",
    "image_path", "make_iso", "rom_path", "Network",
]  # fmt: skip
