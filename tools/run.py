#!/usr/bin/python3
"""Boots the firmware in this terminal, with a FAT disk and variables that are kept between runs.
The disks given boot first, then the folders, whatever booted before."""

import argparse
import contextlib
import shutil
import subprocess
import sys
import tempfile
import termios
from pathlib import Path

import qemu_command
from fat_disk import MIB, DiskError, FatDisk

ROOT = Path(__file__).resolve().parent.parent
KEPT_DISK_MIB = 256
SPARE_FOLDER_MIB = 64
CLUSTER_ALLOWANCE = 32 * 1024

# Ctrl-C belongs to the guest; the multiplexer gives Ctrl-A X instead.
CONSOLE = ["-chardev", "stdio,id=console,mux=on,signal=off", "-serial", "chardev:console"]
MONITOR = ["-mon", "chardev=console"]
PLAIN_COLOURS_AND_CURSOR = "\x1b[0m\x1b[?25h"


def existing(test, kind):
    def convert(text):
        if not test(Path(text)):
            raise argparse.ArgumentTypeError(f"{text} is not a {kind}")
        return Path(text)

    return convert


def parse_options():
    file, folder = existing(Path.is_file, "file"), existing(Path.is_dir, "folder")
    parser = argparse.ArgumentParser(description=__doc__)
    add = parser.add_argument
    add("--disk", type=file, action="append", default=[], help="add a raw disk image")
    add("--folder", type=folder, action="append", default=[], help="add a disk with a copy of it")
    add("--network", action="store_true", help="add a NIC on QEMU's user-mode network")
    add("--chipset", choices=qemu_command.POWER_MANAGEMENT_DEVICES, default="q35")
    add("--memory", type=int, default=256, metavar="MIB")
    add("--cpus", type=int, default=1)
    add("--s3", action="store_true", help="boot the ROM that can resume from suspend to RAM")
    add("--rom", type=file, help="boot this ROM")
    add("--state", type=Path, default=ROOT / ".machine", help="where disk and variables are kept")
    add("qemu", nargs="*", metavar="-- QEMU-ARGUMENT")
    return parser.parse_args()


def kept_files(state):
    """The disk and the variable store, made on first use."""
    disk, variables = state / "disk.img", state / "variables.rom"
    state.mkdir(parents=True, exist_ok=True)
    if not disk.exists():
        FatDisk(state / "disk.new", KEPT_DISK_MIB).path.rename(disk)
    if not variables.exists():
        shutil.copyfile(ROOT / "build/variables.rom", variables)
    return disk, variables


def disk_from_folder(folder, path):
    needed = sum(entry.stat().st_size + CLUSTER_ALLOWANCE for entry in folder.rglob("*"))
    disk = FatDisk(path, needed // MIB + SPARE_FOLDER_MIB, label="FOLDER")
    disk.add_folder(folder)
    return disk


def command_line(options, scratch):
    kept_disk, variables = kept_files(options.state)
    copies = [disk_from_folder(f, scratch / f"{i}.img") for i, f in enumerate(options.folder)]
    rom = options.rom or ROOT / "build" / ("firmware-s3.rom" if options.s3 else "firmware.rom")
    command = qemu_command.machine(
        rom, variables, options.chipset, options.memory, options.cpus, options.s3
    )
    # The kept disk and the NIC take the first slots, whatever else is given, so that their boot
    # options stay as the store has them. The disks given boot first through their boot index.
    command += qemu_command.disk(0, kept_disk)
    if options.network:
        command += qemu_command.nic(0)
    for index, disk in enumerate([*options.disk, *copies]):
        command += qemu_command.disk(index + 1, disk, device_options=f"bootindex={index}")
    return command + CONSOLE + MONITOR + options.qemu


@contextlib.contextmanager
def terminal_restored():
    """Undoes the guest's colours, and QEMU's raw mode should QEMU be killed."""
    settings = termios.tcgetattr(sys.stdin) if sys.stdin.isatty() else None
    try:
        yield
    finally:
        if settings:
            termios.tcsetattr(sys.stdin, termios.TCSAFLUSH, settings)
            print(PLAIN_COLOURS_AND_CURSOR)


def main():
    options = parse_options()
    try:
        with tempfile.TemporaryDirectory() as scratch:
            command = command_line(options, Path(scratch))
            print("To leave, press Ctrl-A and then X, or type 'reset -s' in the shell.", flush=True)
            with terminal_restored():
                return subprocess.run(command, check=False).returncode
    except (DiskError, OSError) as error:
        return f"run.py: {error}"


if __name__ == "__main__":
    sys.exit(main())
