"""Writes firmware volumes in the FFS2 format of PI, volume 3."""

import enum
import struct
import uuid

from pe_image import FlatImage

FILE_SYSTEM_2 = "8c8ce578-8a3d-4f1c-9935-896185c32dd3"
PAD_FILE_NAME = "ffffffff-ffff-ffff-ffff-ffffffffffff"

ERASED = b"\xff"
BLOCK_SIZE = 4096
VOLUME_HEADER = struct.Struct("<16x16sQ4sIHHHxB4I")
VOLUME_REVISION = 2
# Readable, memory-mapped, erased to ones, aligned to a block.
VOLUME_ATTRIBUTES = 0x6 | 0x400 | 0x800 | 12 << 16

FILE_HEADER_SIZE = 24
FILE_ALIGNMENT = 8
NO_DATA_CHECKSUM = 0xAA
STATE_DATA_VALID = 0xF8  # three state bits written over erased flash

SECTION_HEADER_SIZE = 4
SECTION_ALIGNMENT = 4

DEPEX_PUSH, DEPEX_AND, DEPEX_END = b"\x02", b"\x03", b"\x08"


class FileType(enum.IntEnum):
    FREEFORM = 0x02
    PEI_CORE = 0x04
    DXE_CORE = 0x05
    PEIM = 0x06
    DRIVER = 0x07
    APPLICATION = 0x09
    VOLUME_IMAGE = 0x0B
    PAD = 0xF0


class SectionType(enum.IntEnum):
    DISPOSABLE = 0x03
    PE32 = 0x10
    TE = 0x12
    DXE_DEPEX = 0x13
    USER_INTERFACE = 0x15
    VOLUME_IMAGE = 0x17
    RAW = 0x19
    PEI_DEPEX = 0x1B


def guid_bytes(text):
    return uuid.UUID(text).bytes_le


def section(kind, data):
    return (SECTION_HEADER_SIZE + len(data)).to_bytes(3, "little") + bytes([kind]) + data


def name_section(name):
    return section(SectionType.USER_INTERFACE, f"{name}\0".encode("utf-16-le"))


def all_of(guids):
    """The dependency expression that holds once all of these are installed."""
    pushes = b"".join(DEPEX_PUSH + guid_bytes(guid) for guid in guids)
    return pushes + DEPEX_AND * (len(guids) - 1) + DEPEX_END


class Volume:
    """A volume that will lie at `base`, and is only as long as its files need."""

    def __init__(self, base, capacity):
        self.base = base
        self._capacity = capacity
        self._files = bytearray()

    def add_file(self, guid, kind, sections):
        data = bytearray()
        for one in sections:
            data += bytes(-len(data) % SECTION_ALIGNMENT) + one
        self._append(guid, kind, data)

    def add_aligned_file(self, guid, kind, make_sections, alignment, remainder=0):
        """Adds a file whose first section's data lies at `remainder` modulo `alignment`.
        `make_sections` is called with that address."""
        # A file's data begins on a multiple of eight, and so a section's only after another header.
        spacer = section(SectionType.DISPOSABLE, b"")
        earliest = self._next_address() + 2 * FILE_HEADER_SIZE + 2 * SECTION_HEADER_SIZE
        filler = (remainder - earliest) % alignment
        self._append(PAD_FILE_NAME, FileType.PAD, ERASED * filler)
        self.add_file(guid, kind, [spacer, *make_sections(earliest + filler)])

    def add_image_in_place(self, guid, kind, linked, other_sections, terse=False):
        """Adds an image that runs from the volume itself."""
        image = FlatImage(linked)
        skipped = image.terse_offset if terse else 0

        def make_sections(address):
            image.rebase(address - skipped)
            if terse:
                return [section(SectionType.TE, image.terse()), *other_sections]
            return [section(SectionType.PE32, image.data), *other_sections]

        self.add_aligned_file(guid, kind, make_sections, image.alignment, skipped)

    def to_bytes(self):
        used = VOLUME_HEADER.size + len(self._files)
        size = used + -used % BLOCK_SIZE
        if size > self._capacity:
            raise ValueError(f"the volume at {self.base:#x} is too large: {size:#x} bytes")

        def header(checksum):
            return VOLUME_HEADER.pack(
                guid_bytes(FILE_SYSTEM_2), size, b"_FVH", VOLUME_ATTRIBUTES, VOLUME_HEADER.size,
                checksum, 0, VOLUME_REVISION, size // BLOCK_SIZE, BLOCK_SIZE, 0, 0,
            )  # fmt: skip

        checksum = -sum(word for (word,) in struct.iter_unpack("<H", header(0))) & 0xFFFF
        return (header(checksum) + self._files).ljust(size, ERASED)

    def _next_address(self):
        return self.base + VOLUME_HEADER.size + len(self._files)

    def _append(self, guid, kind, data):
        # No data checksum: every search of the volume would sum each file that it passes.
        name = guid_bytes(guid)
        fields = bytes([kind, 0]) + (FILE_HEADER_SIZE + len(data)).to_bytes(3, "little")
        checks = bytes([-sum(name + fields) & 0xFF, NO_DATA_CHECKSUM])
        self._files += name + checks + fields + bytes([STATE_DATA_VALID]) + data
        self._files += ERASED * (-len(self._files) % FILE_ALIGNMENT)
