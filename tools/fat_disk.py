"""Disk images with one FAT file system, made and read with dosfstools and mtools."""

import dataclasses
import os
import re
import struct
import subprocess
import tempfile
from pathlib import Path

MIB = 1 << 20
SECTOR_SIZE = 512
PARTITION_TYPES = {"dos": "ef", "gpt": "uefi"}
# The fields of a FAT12 or FAT16 boot sector that place its tables and its root folder.
BOOT_SECTOR = struct.Struct("<11xHxHBH3xH")

ENVIRONMENT = {
    **os.environ,
    "PATH": os.environ["PATH"] + ":/usr/sbin:/sbin",
    "LC_ALL": "C.UTF-8",
    "MTOOLS_SKIP_CHECK": "1",
}


class DiskError(Exception):
    """A disk tool failed; the text is what it said."""


def _run(*command, data=b""):
    done = subprocess.run(command, input=data, capture_output=True, env=ENVIRONMENT, check=False)
    if done.returncode != 0:
        said = (done.stdout + done.stderr).decode(errors="replace").strip()
        raise DiskError(f"{command[0]}: {said}")
    return done.stdout


@dataclasses.dataclass(frozen=True)
class FatLayout:
    """Where a FAT12 or FAT16 volume keeps its tables and its root folder, as offsets in it."""

    sector_size: int
    reserved_sectors: int
    fats: int
    root_entries: int
    fat_sectors: int

    def fat(self, copy):
        return (self.reserved_sectors + copy * self.fat_sectors) * self.sector_size

    @property
    def root(self):
        return self.fat(self.fats)


class FatDisk:
    """Names on the disk may use either slash. The object can stand wherever its path can."""

    def __init__(self, path, size_mib=64, table=None, fat=None, label="KESTRY"):
        """Makes an empty disk. `table` is "dos", "gpt" or None, `fat` 12, 16, 32 or None."""
        self.path = Path(path)
        margin = MIB if table else 0
        self._start = margin
        self._size = size_mib * MIB - 2 * margin
        with self.path.open("wb") as image:
            image.truncate(size_mib * MIB)
        first, count = self._start // SECTOR_SIZE, self._size // SECTOR_SIZE
        if table:
            script = f"label: {table}\n{first},{count},{PARTITION_TYPES[table]}\n"
            _run("sfdisk", "--quiet", "--no-tell-kernel", self.path, data=script.encode())
        width = ["-F", str(fat)] if fat else []
        size_kib = str(self._size // 1024)
        _run("mkfs.fat", *width, "-n", label, f"--offset={first}", self.path, size_kib)

    def __fspath__(self):
        return str(self.path)

    def add(self, files):
        """Takes names with their contents: bytes, a text (stored as UTF-8), the Path of a file to
        copy, or None for a directory. Missing directories are made."""
        with tempfile.TemporaryDirectory() as folder:
            for name, content in files.items():
                target = Path(folder, _relative(name))
                target.parent.mkdir(parents=True, exist_ok=True)
                if content is None:
                    target.mkdir(exist_ok=True)
                elif isinstance(content, Path):
                    target.write_bytes(content.read_bytes())
                else:
                    target.write_bytes(content.encode() if isinstance(content, str) else content)
            self.add_folder(folder)

    def add_folder(self, folder):
        """Copies what is in `folder` to the root."""
        if entries := sorted(Path(folder).iterdir()):
            self.mtools("mcopy", "-s", "-m", "-Q", "-D", "o", *entries, "::/")

    def read(self, name):
        return self.mtools("mtype", f"::/{_relative(name)}")

    def names(self):
        """Every file and directory, sorted: ["efi/", "efi/a.efi", "startup.nsh"]."""
        try:
            listing = self.mtools("mdir", "-/", "-a", "-b", "::/").decode()
        except DiskError as error:
            if "not found" not in str(error):  # which is how mdir describes an empty root
                raise
            return []
        return sorted(line.removeprefix("::/") for line in listing.splitlines())

    def free_bytes(self):
        listing = self.mtools("mdir", "::/").decode()
        return int(re.search(r"([\d ]+) bytes free", listing)[1].replace(" ", ""))

    def mtools(self, tool, *arguments):
        """Runs one of the mtools, for which the disk is "::", and returns its output."""
        return _run(tool, "-i", f"{self.path}@@{self._start}", *arguments)

    def layout(self):
        """Of a FAT12 or FAT16 volume, for a test that damages it behind the file system's back."""
        return FatLayout(*BOOT_SECTOR.unpack(self.read_volume(0, BOOT_SECTOR.size)))

    def read_volume(self, offset, size):
        with self.path.open("rb") as image:
            image.seek(self._start + offset)
            return image.read(size)

    def write_volume(self, offset, data):
        with self.path.open("r+b") as image:
            image.seek(self._start + offset)
            image.write(data)

    def check(self):
        """Raises DiskError unless fsck.fat finds the file system clean."""
        with tempfile.NamedTemporaryFile() as volume:
            volume.write(self.read_volume(0, self._size))
            volume.flush()
            _run("fsck.fat", "-n", volume.name)


def _relative(name):
    return name.replace("\\", "/").lstrip("/")
