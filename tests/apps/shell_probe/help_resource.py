"""Writes a string table as a resource file, from which the linker makes an "HII" resource."""

import struct
import sys
import uuid
from pathlib import Path

from string_table import ENGLISH, Table

LIST_GUID = uuid.UUID("3f6a9c1d-7b24-4e85-a0d3-58c2e1b7946f")
END_PACKAGE = struct.pack("<I", 0xDF << 24 | 4)


def ordinal(number):
    return struct.pack("<HH", 0xFFFF, number)


def resource(kind, name, data):
    header = kind + name + bytes(16)  # versions, flags and language
    return struct.pack("<II", len(data), 8 + len(header)) + header + data + bytes(-len(data) % 4)


def main(table, output):
    packages = Table(table).package(ENGLISH) + END_PACKAGE
    package_list = LIST_GUID.bytes_le + struct.pack("<I", 20 + len(packages)) + packages
    file_header = resource(ordinal(0), ordinal(0), b"")
    hii = resource("HII\0".encode("utf-16-le"), ordinal(1), package_list)
    Path(output).write_bytes(file_header + hii)


if __name__ == "__main__":
    main(*sys.argv[1:])
