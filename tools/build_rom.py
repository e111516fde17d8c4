"""Makes a ROM of images, laid out as standin/reset/rom_layout.h describes."""

import dataclasses
import re
import struct
import sys
from pathlib import Path

from firmware_volume import ERASED, FileType, SectionType, Volume, all_of, name_section, section
from pe_image import FlatImage

MEMORY_LAYOUT = Path(__file__).resolve().parent.parent / "pei/lib/memory_layout.h"

ROM_END = 1 << 32
SEGMENT_SIZE = 1 << 16  # what the processor can reach after a reset
MAX_ROM_SIZE = (8 << 20) - (512 << 10)  # QEMU maps 8 MiB of flash, the variables included
TRAILER = struct.Struct("<BHxIII")
NEAR_JUMP, NEAR_JUMP_SIZE = 0xE9, 3

PEI_FILE_TYPES = {"pei_core": FileType.PEI_CORE, "peim": FileType.PEIM}
DXE_FILE_TYPES = {
    "dxe_core": FileType.DXE_CORE,
    "driver": FileType.DRIVER,
    "runtime_driver": FileType.DRIVER,
    "application": FileType.APPLICATION,
}


@dataclasses.dataclass
class Image:
    """What kestry_image declares."""

    path: Path
    kind: str
    guid: str
    depex: list
    raw_sections: list

    def other_sections(self):
        depex_type = SectionType.PEI_DEPEX if self.kind in PEI_FILE_TYPES else SectionType.DXE_DEPEX
        sections = [section(depex_type, all_of(self.depex))] if self.depex else []
        sections += [section(SectionType.RAW, Path(raw).read_bytes()) for raw in self.raw_sections]
        return [*sections, name_section(self.path.stem)]


def read_manifest(manifest):
    """A later image takes the place of an earlier one with its GUID."""
    images = {}
    for line in Path(manifest).read_text().splitlines():
        path, kind, guid, *lists = line.split("|")
        images[guid] = Image(Path(path), kind, guid, *(x.split(";") if x else [] for x in lists))
    return list(images.values())


def volume_in(region):
    """An empty volume for a MEMORY_REGION of the firmware's layout."""
    found = re.search(region + r" = \{(\w+), (\w+)\}", MEMORY_LAYOUT.read_text())
    return Volume(int(found[1], 0), int(found[2], 0))


class Rom:
    def __init__(self, images):
        self.pei = volume_in("kPeiVolume")
        self.dxe = volume_in("kDxeVolume")
        self.reset_code = None
        for image in images:
            self.add(image)

    def add(self, image):
        linked = image.path.read_bytes()
        if image.kind == "reset_code":
            self.reset_code = FlatImage(linked)
            self.reset_code.rebase(ROM_END - SEGMENT_SIZE)
        elif file_type := PEI_FILE_TYPES.get(image.kind):
            self.pei.add_image_in_place(image.guid, file_type, linked, image.other_sections())
        else:
            sections = [section(SectionType.PE32, linked), *image.other_sections()]
            self.dxe.add_file(image.guid, DXE_FILE_TYPES[image.kind], sections)

    def to_bytes(self):
        pei = self.pei.to_bytes()
        volumes = pei + self.dxe.to_bytes()
        volumes += ERASED * (-len(volumes) % SEGMENT_SIZE)
        size = len(volumes) + SEGMENT_SIZE
        vector = SEGMENT_SIZE - TRAILER.size
        if size > MAX_ROM_SIZE or len(self.reset_code.data) > vector:
            raise ValueError("the images do not fit the ROM")

        jump = (self.reset_code.entry_offset - vector - NEAR_JUMP_SIZE) % SEGMENT_SIZE
        trailer = TRAILER.pack(NEAR_JUMP, jump, ROM_END - size, ROM_END - size + len(pei), size)
        return volumes + self.reset_code.data.ljust(vector, ERASED) + trailer


def main(manifest, *outputs):
    rom = Rom(read_manifest(manifest)).to_bytes()
    for output in outputs:
        # A new file, since a running machine may still have the old one open.
        Path(output).unlink(missing_ok=True)
        Path(output).write_bytes(rom)


if __name__ == "__main__":
    main(*sys.argv[1:])
