"""Makes the PEI and DXE databases of platform settings from one TOML list.

    settings_database.py LIST STEM [Name=value ...]

writes STEM.pei.bin and STEM.dxe.bin; each Name=value replaces a default. The tables [pei] and [dxe]
hold the settings by name, with these keys:

    token       the plain number; numbers run on across both databases and gaps are filled
    space, ex   instead of a token: a token space of [spaces], and the number within it
    type        u8, u16, u32, u64 or bool; bytes or text (UCS-2), which also need `max`
    default     0 unless given; bytes are written in hexadecimal
    skus        { id = value }: other defaults, which selecting that SKU puts in place
    vpd         the value's offset in the read-only vital product data
    variable    { name, space, offset, attributes, locked }: the UEFI variable that holds the value

At the top, `pei_tokens` is the PEI database's count of plain tokens, and `names` names the token
space of the plain tokens if the databases are to carry names.
"""

import struct
import sys
import tomllib
import uuid
from pathlib import Path

SIGNATURES = {
    "pei": uuid.UUID("ea296d92-0b69-423c-8c28-33b4e0a91268"),
    "dxe": uuid.UUID("3c7d193c-682c-4c14-a68f-552dea4f437e"),
}
HEADER = struct.Struct("<16sIIQII7I3H6x")
VARIABLE_RECORD = struct.Struct("<IIHHIB3x")
DELTA_HEADER = struct.Struct("<QQI")
SIZES = {"u8": 1, "u16": 2, "u32": 4, "u64": 8, "bool": 1, "bytes": 0, "text": 0}
KIND_STRING, KIND_VPD, KIND_VARIABLE, BOOLEAN = 1 << 28, 4 << 28, 8 << 28, 1 << 20
SIZE_SHIFT = 24  # of a token word, whose low bits hold the offset
DELTA_BYTE_SHIFT = 24  # of a delta, whose low bits hold the offset of the byte it changes
FILLER = ("Unused", {"type": "u8"})


def encode(setting, value):
    if setting["type"] == "text":
        return ((value or "") + "\0").encode("utf-16-le")
    if setting["type"] == "bytes":
        return bytes.fromhex(value or "")
    return int(value or 0).to_bytes(SIZES[setting["type"]], "little")


def pad(data, alignment=8):
    return data + bytes(-len(data) % alignment)


class Database:
    """Everything lies in one area behind the header, which also serves as the string table."""

    def __init__(self, document, phase, first_token, plain_count=None):
        self.document = document
        self.phase = phase
        self.area = b""
        self.guids, self.sizes, self.deltas = [], [], {}

        settings = document.get(phase, {}).items()
        plain = {s["token"]: (name, s) for name, s in settings if "token" in s}
        end = first_token + plain_count if plain_count else max(plain, default=0) + 1
        if any(not first_token <= token < end for token in plain):
            sys.exit(f"a token of [{phase}] lies outside {first_token} to {end - 1}")
        self.settings = [plain.get(token, FILLER) for token in range(first_token, end)]
        self.settings += [(name, s) for name, s in settings if "ex" in s]
        self.first_token = first_token

    def place(self, data):
        """Adds to the area, and gives the offset in the database."""
        offset = HEADER.size + len(self.area)
        self.area += pad(data)
        return offset

    def place_string(self, data):
        return self.place(data) - HEADER.size

    def place_table(self, layout, rows):
        return self.place(b"".join(struct.pack(layout, *row) for row in rows))

    def guid_index(self, space):
        guid = uuid.UUID(self.document["spaces"][space]).bytes_le
        if guid not in self.guids:
            self.guids.append(guid)
        return self.guids.index(guid)

    def place_value(self, setting):
        """Gives the kind of storage and its offset."""
        value = encode(setting, setting.get("default"))
        room = setting.get("max", len(value))
        if not SIZES[setting["type"]]:
            self.sizes.append((room, len(value)))
        if "vpd" in setting:
            return KIND_VPD, self.place_table("<I", [[setting["vpd"]]])

        offset = self.place(value.ljust(room, b"\0"))
        for sku, other in setting.get("skus", {}).items():
            changes = enumerate(encode(setting, other), offset)
            deltas = (at | byte << DELTA_BYTE_SHIFT for at, byte in changes)
            self.deltas.setdefault(int(sku), []).extend(deltas)
        if setting["type"] == "text":
            return KIND_STRING, self.place_table("<I", [[offset - HEADER.size]])
        return 0, offset

    def token_word(self, setting):
        kind, offset = self.place_value(setting)
        if variable := setting.get("variable"):
            kind |= KIND_VARIABLE
            record = VARIABLE_RECORD.pack(
                self.place_string((variable["name"] + "\0").encode("utf-16-le")),
                offset,
                self.guid_index(variable["space"]),
                variable.get("offset", 0),
                variable.get("attributes", 0),
                variable.get("locked", False),
            )
            offset = self.place(record)
        boolean = BOOLEAN if setting["type"] == "bool" else 0
        return kind | SIZES[setting["type"]] << SIZE_SHIFT | boolean | offset

    def place_names(self):
        if "names" not in self.document:
            return 0
        names = [(s.get("space", self.document["names"]), name) for name, s in self.settings]
        rows = [[self.place_string(text.encode() + b"\0") for text in pair] for pair in names]
        return self.place_table("<II", rows)

    def section(self, skus):
        words = [[self.token_word(setting)] for _, setting in self.settings]
        ex_map = [
            (setting["ex"], token, self.guid_index(setting["space"]))
            for token, (_, setting) in enumerate(self.settings, self.first_token)
            if "ex" in setting
        ]
        tables = [
            self.place_table("<I", words),
            self.place_table("<IHH", ex_map),
            self.place(b"".join(self.guids)),
            HEADER.size,
            self.place_table("<HH", self.sizes),
            self.place_table("<Q", [[number] for number in (len(skus), *skus)]),
            self.place_names(),
        ]
        length = HEADER.size + len(self.area)
        counts = len(words), len(ex_map), len(self.guids)
        image = HEADER.pack(SIGNATURES[self.phase].bytes_le, 0, length, 0, 0, 0, *tables, *counts)
        return image + self.area + b"".join(map(self.delta_record, skus))

    def delta_record(self, sku):
        deltas = b"".join(struct.pack("<I", delta) for delta in self.deltas.get(sku, []))
        return pad(DELTA_HEADER.pack(sku, 0, DELTA_HEADER.size + len(deltas)) + deltas)


def main(path, stem, *overrides):
    document = tomllib.loads(Path(path).read_text())
    settings = {**document.get("pei", {}), **document.get("dxe", {})}
    for name, value in (override.split("=") for override in overrides):
        settings[name]["default"] = int(value, 0)
    skus = sorted({int(sku) for setting in settings.values() for sku in setting.get("skus", {})})

    pei = Database(document, "pei", 1, document.get("pei_tokens"))
    dxe = Database(document, "dxe", 1 + len(pei.settings))
    Path(f"{stem}.pei.bin").write_bytes(pei.section(skus))
    Path(f"{stem}.dxe.bin").write_bytes(dxe.section(skus))


if __name__ == "__main__":
    main(*sys.argv[1:])
