"""Turns a `.strings` file into HII string packages and a header of names.

    # A comment.
    1  LanguageName     "English"
                        fr-FR "Français"
    4  TooFewArguments  "%H%s%N: Too few "
                        "arguments.\\r\\n"
    51 PingHelp         <help/ping.txt>
    -  Title            "A text that takes the next id"

A text is in en-US unless a language precedes it, and quoted pieces are joined. The escapes are
\\r, \\n, \\t, \\", \\\\ and \\uXXXX. A file's lines end in CR LF. A language that lacks a text gets the
English one, except that keyword languages (x-...) hold only what they are given.
"""

import re
import struct
import sys
from dataclasses import dataclass, field
from pathlib import Path

ENGLISH = "en-US"
LANGUAGE_NAME_ID = 1
PACKAGE_STRINGS = 0x04
BLOCK_END, BLOCK_SCSU, BLOCK_UCS2, BLOCK_SKIP2 = 0x00, 0x10, 0x14, 0x21
# RegisterHiiPackageList unpacks a package of this type, the first that UEFI leaves to a firmware's
# own use, before the database sees it.
PACKAGE_PACKED = 0xE0
PACKAGE_TYPE_SHIFT = 24  # in the header's word, above the length
# A control byte below FIRST_REPEAT keeps that many plus one bytes; one from it up, to 0xFF,
# repeats (byte - FIRST_REPEAT + SHORTEST_REPEAT).
FIRST_REPEAT, SHORTEST_REPEAT = 0x80, 3
LONGEST_RUN, LONGEST_REPEAT = FIRST_REPEAT, 0xFF - FIRST_REPEAT + SHORTEST_REPEAT
FARTHEST_REPEAT, CANDIDATES = 0xFFFF, 48
# SCSU starts in single-byte mode with its window on Latin-1, so that, but for the bytes it takes
# as tags, its text is Latin-1.
SCSU_TAGS = {chr(code) for code in range(0x20)} - {"\0", "\t", "\n", "\r"}

LINE = re.compile(
    r"""(?:(?P<id>0x[0-9A-Fa-f]+|\d+|-)\s+(?P<name>[A-Z]\w*))?\s*
        (?:(?P<language>[a-z][\w-]*)\s+)?
        (?:"(?P<text>(?:[^"\\]|\\.)*)"|<(?P<file>[^>]+)>)?\s*(?:\#.*)?""",
    re.VERBOSE,
)
ESCAPES = {"r": "\r", "n": "\n", "t": "\t", '"': '"', "\\": "\\"}


@dataclass
class Entry:
    id: int
    name: str
    texts: dict = field(default_factory=dict)


def unescape(text):
    def replace(match):
        escape = match[1]
        return chr(int(escape[1:], 16)) if len(escape) > 1 else ESCAPES[escape]

    return re.sub(r"\\(u[0-9A-Fa-f]{4}|.)", replace, text)


class Table:
    """The entries of one `.strings` file, in the order of their ids."""

    def __init__(self, path):
        self.path = Path(path)
        self.entries = []
        self.files = []
        self._language = ENGLISH
        for number, line in enumerate(self.path.read_text("utf-8").splitlines(), 1):
            try:
                self._read(line)
            except (KeyError, OSError, ValueError) as error:
                sys.exit(f"{path}:{number}: error: {error}")

    def _read(self, line):
        match = LINE.fullmatch(line)
        if not match:
            raise ValueError('expected: id Name [language] "text"')
        if match["name"]:
            self._begin(match["id"], match["name"])
        self._language = match["language"] or self._language
        if match["file"]:
            self.files.append(self.path.parent / match["file"])
            self._add(self.files[-1].read_text("utf-8").replace("\n", "\r\n"))
        elif match["text"] is not None:
            self._add(unescape(match["text"]))

    def _begin(self, written_id, name):
        previous = self.entries[-1].id if self.entries else 0
        string_id = max(previous, LANGUAGE_NAME_ID) + 1 if written_id == "-" else int(written_id, 0)
        if string_id <= previous:
            raise ValueError(f"id {string_id} does not come after {previous}")
        if any(entry.name == name for entry in self.entries):
            raise ValueError(f"{name} is defined twice")
        self.entries.append(Entry(string_id, name))
        self._language = ENGLISH

    def _add(self, text):
        if not self.entries:
            raise ValueError("a text needs an id and a name")
        texts = self.entries[-1].texts
        texts[self._language] = texts.get(self._language, "") + text

    def languages(self):
        return list(dict.fromkeys([ENGLISH, *(key for e in self.entries for key in e.texts)]))

    def texts(self, language):
        """The texts of one language, by id."""
        texts = {LANGUAGE_NAME_ID: "English" if language == ENGLISH else language}
        for entry in self.entries:
            if language in entry.texts:
                texts[entry.id] = entry.texts[language]
            elif not language.startswith("x-") and entry.id != LANGUAGE_NAME_ID:
                texts[entry.id] = entry.texts.get(ENGLISH, "")
        return texts

    def package(self, language, narrow=False):
        """With `narrow`, a text that SCSU holds in one byte a character is kept so, at half the
        size; RegisterHiiPackageList widens it again."""
        blocks = b""
        next_id = 1
        for string_id, text in self.texts(language).items():
            if string_id > next_id:
                blocks += struct.pack("<BH", BLOCK_SKIP2, string_id - next_id)
            if narrow and max(text, default="\0") <= "\xff" and not SCSU_TAGS & set(text):
                blocks += bytes([BLOCK_SCSU]) + (text + "\0").encode("latin-1")
            else:
                blocks += bytes([BLOCK_UCS2]) + (text + "\0").encode("utf-16-le")
            next_id = string_id + 1
        blocks += bytes([BLOCK_END])

        layout = f"<III32xH{len(language) + 1}s"
        size = struct.calcsize(layout)
        length_and_type = package_word(PACKAGE_STRINGS, size + len(blocks))
        header = struct.pack(layout, length_and_type, size, size, LANGUAGE_NAME_ID, language.encode())
        return header + blocks


def package_word(kind, length):
    """The first word of a package's header."""
    return length | kind << PACKAGE_TYPE_SHIFT


def pack(data):
    """Runs of bytes kept as they are and repeats of what came before. A control byte below 0x80 is
    followed by that many plus one bytes; one from 0x80 up repeats (byte - 0x80 + 3) bytes that begin
    a little-endian uint16 distance back, and may overlap what they make. Repeats are taken greedily,
    from the last few places that began with the same three bytes."""
    out, run, places = bytearray(), bytearray(), {}

    def keep_run():
        for at in range(0, len(run), LONGEST_RUN):
            piece = run[at : at + LONGEST_RUN]
            out.append(len(piece) - 1)
            out.extend(piece)
        run.clear()

    def remember(at):
        places.setdefault(data[at : at + 3], []).append(at)

    def common_length(earlier, at):
        length = 0
        while length < LONGEST_REPEAT and at + length < len(data):
            if data[earlier + length] != data[at + length]:
                break
            length += 1
        return length

    at = 0
    while at < len(data):
        length, distance = 0, 0
        for earlier in reversed(places.get(data[at : at + 3], [])[-CANDIDATES:]):
            if at - earlier > FARTHEST_REPEAT:
                break
            if (found := common_length(earlier, at)) > length:
                length, distance = found, at - earlier
        # A repeat of three bytes takes three, so it only pays from four.
        if length <= SHORTEST_REPEAT:
            length = 1
            run.append(data[at])
        else:
            keep_run()
            out.append(FIRST_REPEAT + length - SHORTEST_REPEAT)
            out.extend(distance.to_bytes(2, "little"))
        for place in range(at, at + length):
            remember(place)
        at += length
    keep_run()
    return bytes(out)


def packed_package(data):
    """The packages packed into one, when that is smaller."""
    packed = pack(data)
    layout = "<II"
    length_and_type = package_word(PACKAGE_PACKED, struct.calcsize(layout) + len(packed))
    wrapped = struct.pack(layout, length_and_type, len(data)) + packed
    return wrapped if len(wrapped) < len(data) else data


def byte_array(name, data):
    rows = (",".join(map(str, data[at : at + 32])) for at in range(0, len(data), 32))
    return f"constexpr uint8_t {name}[] = {{\n" + ",\n".join(rows) + "\n};"


def header(table, namespace):
    names = "".join(f"    {entry.name} = {entry.id},\n" for entry in table.entries)
    return f"""// Generated from {table.path.name}.
#pragma once

#include "base/hii/strings.h"

namespace {namespace} {{

enum class Msg : EFI_STRING_ID {{
{names}}};

extern STRING_TABLE gStrings;

inline STRING_TABLE& TableOf(Msg)
{{
    return gStrings;
}}

}} // namespace {namespace}
"""


def source(table, namespace, header_name):
    packages = b"".join(table.package(language, narrow=True) for language in table.languages())
    packages = packed_package(packages)
    return f"""// Generated from {table.path.name}.
#include "{header_name}"

{byte_array("kPackages", packages)}

constinit STRING_TABLE {namespace}::gStrings = {{kPackages}};
"""


def write_if_changed(path, text):
    """Leaves an unchanged file alone, so that what includes it is not compiled again."""
    path.parent.mkdir(parents=True, exist_ok=True)
    if not path.exists() or path.read_text() != text:
        path.write_text(text)


def main(path, namespace, stem):
    table = Table(path)
    header_path = Path(f"{stem}.h")
    write_if_changed(header_path, header(table, namespace))
    write_if_changed(Path(f"{stem}.cpp"), source(table, namespace, header_path.name))
    Path(f"{stem}.d").write_text(f"{header_path}: {' '.join(map(str, [path, *table.files]))}\n")


if __name__ == "__main__":
    main(*sys.argv[1:])
