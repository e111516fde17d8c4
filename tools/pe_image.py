"""Prepares a linked PE32+ image to run where it lies, without a loader."""

import struct

PE_OFFSET_FIELD = 0x3C
PE_HEADER_SIZE = 24

# Offsets from the PE signature.
MACHINE = 4
SECTION_COUNT = 6
OPTIONAL_HEADER_SIZE = 20
ENTRY_POINT = 40
BASE_OF_CODE = 44
IMAGE_BASE = 48
SECTION_ALIGNMENT = 56
FILE_ALIGNMENT = 60
IMAGE_SIZE = 80
HEADERS_SIZE = 84
SUBSYSTEM = 92
DIRECTORIES = 136
DIRECTORY_ENTRY_SIZE = 8  # address, size

RELOCATION_DIRECTORY = 5
DEBUG_DIRECTORY = 6
DEBUG_ENTRY_SIZE = 28
DEBUG_DATA_ADDRESS = 20
DEBUG_DATA_OFFSET = 24

SECTION_HEADER_SIZE = 40
SECTION_PLACEMENT = 8  # virtual size, address, file size, file offset

FIXUP_BLOCK_HEADER_SIZE = 8  # page, block size
FIXUP_TYPE_SHIFT, FIXUP_OFFSET_MASK = 12, 0xFFF  # of each 16-bit entry
PADDING_FIXUP = 0
FIXUP_FORMATS = {3: "<I", 10: "<Q"}

TE_HEADER = struct.Struct("<2sHBBHIIQ4I")


class FlatImage:
    """An image whose file layout is its memory layout, zero-filled data included."""

    def __init__(self, linked):
        (self._header,) = struct.unpack_from("<I", linked, PE_OFFSET_FIELD)
        if linked[self._header : self._header + 4] != b"PE\0\0":
            raise ValueError("not a PE image")
        self.data = bytearray(linked)
        self.alignment = self._field(SECTION_ALIGNMENT)
        self.entry_offset = self._field(ENTRY_POINT)
        optional_size = self._field(OPTIONAL_HEADER_SIZE, "<H")
        self._section_table = self._header + PE_HEADER_SIZE + optional_size
        self._spread_sections(linked)

    def rebase(self, address):
        """Applies the fix-ups for `address`. They stay in the image, so it can move again."""
        distance = address - self._field(IMAGE_BASE, "<Q")
        for offset, form in self._fixups():
            (value,) = struct.unpack_from(form, self.data, offset)
            value = (value + distance) % (1 << 8 * struct.calcsize(form))
            struct.pack_into(form, self.data, offset, value)
        struct.pack_into("<Q", self.data, self._header + IMAGE_BASE, address)

    @property
    def terse_offset(self):
        """Where the TE header lies in the image: just before the section table."""
        return self._section_table - TE_HEADER.size

    def terse(self):
        """The image in PI's TE form."""
        header = TE_HEADER.pack(
            b"VZ",
            self._field(MACHINE, "<H"),
            self._field(SECTION_COUNT, "<H"),
            self._field(SUBSYSTEM, "<H"),
            self._section_table,
            self.entry_offset,
            self._field(BASE_OF_CODE),
            self._field(IMAGE_BASE, "<Q"),
            *self._directory(RELOCATION_DIRECTORY),
            *self._directory(DEBUG_DIRECTORY),
        )
        return header + self.data[self._section_table :]

    def _field(self, offset, form="<I"):
        return struct.unpack_from(form, self.data, self._header + offset)[0]

    def _directory(self, index):
        entry = self._header + DIRECTORIES + DIRECTORY_ENTRY_SIZE * index
        return struct.unpack_from("<II", self.data, entry)

    def _spread_sections(self, linked):
        self.data = self.data[: self._field(HEADERS_SIZE)].ljust(self._field(IMAGE_SIZE), b"\0")
        struct.pack_into("<I", self.data, self._header + FILE_ALIGNMENT, self.alignment)
        for index in range(self._field(SECTION_COUNT, "<H")):
            placement = self._section_table + index * SECTION_HEADER_SIZE + SECTION_PLACEMENT
            size, address, stored, offset = struct.unpack_from("<4I", linked, placement)
            stored = min(size, stored)
            self.data[address : address + stored] = linked[offset : offset + stored]
            padded = size + -size % self.alignment
            struct.pack_into("<4I", self.data, placement, size, address, padded, address)

        start, size = self._directory(DEBUG_DIRECTORY)
        for entry in range(start, start + size, DEBUG_ENTRY_SIZE):
            (address,) = struct.unpack_from("<I", self.data, entry + DEBUG_DATA_ADDRESS)
            struct.pack_into("<I", self.data, entry + DEBUG_DATA_OFFSET, address)

    def _fixups(self):
        block, size = self._directory(RELOCATION_DIRECTORY)
        end = block + size
        while block < end:
            page, block_size = struct.unpack_from("<II", self.data, block)
            entries = self.data[block + FIXUP_BLOCK_HEADER_SIZE : block + block_size]
            for (entry,) in struct.iter_unpack("<H", entries):
                kind = entry >> FIXUP_TYPE_SHIFT
                if kind != PADDING_FIXUP:
                    yield page + (entry & FIXUP_OFFSET_MASK), FIXUP_FORMATS[kind]
            block += block_size
