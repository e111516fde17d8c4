"""eficompress, efidecompress and loadpcirom."""

import random
import re
import struct

import pytest
from harness import image_path
from harness.status import DEVICE_ERROR, NOT_FOUND


class Decoder:
    """The UEFI compression format, read independently of the firmware's decoder."""

    def __init__(self, stream):
        size, self.original_size = struct.unpack_from("<II", stream)
        assert size == len(stream) - 8
        self.bits = iter("".join(f"{byte:08b}" for byte in stream[8:]))

    def number(self, width):
        return int("0" + "".join(next(self.bits) for _ in range(width)), 2)

    def symbol(self, code):
        word = ""
        while word not in code:
            word += next(self.bits)
        return code[word]

    def code(self, count_width, more_lengths):
        count, lengths = self.number(count_width), []
        if count == 0:
            return {"": self.number(count_width)}
        while len(lengths) < count:
            lengths += more_lengths(len(lengths))
        code, value = {}, 0
        for length, symbol in sorted((n, symbol) for symbol, n in enumerate(lengths) if n):
            code[f"{value:016b}"[:length]] = symbol
            value += 1 << (16 - length)
        assert value == 1 << 16
        return code

    def small_length(self, skip=False):
        length = self.number(3)
        while length >= 7 and self.number(1):
            length += 1
        return [length] + [0] * (self.number(2) if skip else 0)

    def character_lengths(self, code):
        symbol = self.symbol(code)
        if symbol > 2:
            return [symbol - 2]
        width, least = [(0, 1), (4, 3), (9, 20)][symbol]
        return [0] * (least + self.number(width))

    def block(self, output):
        count = self.number(16)
        lengths = self.code(5, lambda index: self.small_length(skip=index == 2))
        characters = self.code(9, lambda _: self.character_lengths(lengths))
        positions = self.code(4, lambda _: self.small_length())
        for _ in range(count):
            symbol = self.symbol(characters)
            if symbol < 256:
                output.append(symbol)
                continue
            width = self.symbol(positions)
            distance = 1 + (width and (1 << (width - 1)) + self.number(width - 1))
            for _ in range(symbol - 253):
                output.append(output[-distance])

    def restore(self):
        output = bytearray()
        while len(output) < self.original_size:
            self.block(output)
        return output


def skewed(chance):
    """Fibonacci counts for some bytes, kept apart by others so that few matches form."""
    counts = [1, 1]
    while len(counts) < 18:
        counts.append(sum(counts[-2:]))
    data = [byte for byte, count in enumerate(counts) for _ in range(count)]
    chance.shuffle(data)
    return b"".join(bytes([byte, chance.randrange(128, 256)]) for byte in data)


def text(chance):
    words = [chance.randbytes(chance.choice([1, 2, 4, 200])).hex() for _ in range(60)]
    return " ".join(chance.choices(words, k=20000)).encode()[: 1 << 20]


SAMPLES = {
    "one byte": lambda _: b"x",
    "random": lambda chance: chance.randbytes(1 << 20),
    "text": text,
    "skewed": skewed,
}


@pytest.mark.parametrize("kind", SAMPLES)
def test_both_decoders_restore_what_was_compressed(shell, kind):
    data = SAMPLES[kind](random.Random(1))
    session = shell({"in": data, "out": data + b"old tail"})
    session.check([("eficompress in z", "", 0), ("efidecompress z out", "", 0)])
    assert Decoder(session.disk.read("z")).restore() == data
    assert session.disk.read("out") == data


def test_known_streams_and_bad_ones(shell):
    zeros = bytes.fromhex("0C000000 E8030000 000528044BFDB9F809004300")
    damaged = zeros[:4] + struct.pack("<I", 2000) + zeros[8:]
    session = shell({"empty": "", "zeros": bytes(1000), "damaged": damaged, "a": "x" * 100})
    not_compressed = re.compile("does not appear to be a compressed file")
    session.check([
        ("efidecompress a b", not_compressed, DEVICE_ERROR),
        ("eficompress empty a", "", 0),
        ("eficompress zeros b", "", 0),
        ("efidecompress a b", not_compressed, NOT_FOUND),
        ("efidecompress damaged b", "Unable to decompress: Invalid Parameter.\n", DEVICE_ERROR),
    ])  # fmt: skip
    assert session.disk.read("a") == b"\x08" + bytes(15)
    assert session.disk.read("b") == zeros


def rom_image(payload, code_type=3, compressed=False, last=False, length=None):
    blocks = (64 + len(payload) + 511) // 512
    header = struct.pack("<HHIHHH8xHH2x", 0xAA55, blocks, 0xEF1, 11, 0x8664, compressed, 64, 28)
    length = blocks if length is None else length
    data = struct.pack("<4s12xH2xBB14x", b"PCIR", length, code_type, 0x80 * last)
    return (header + data + payload).ljust(512 * blocks, b"\0")


def test_loadpcirom_starts_plain_and_compressed_drivers(shell, fat_disk):
    plain = image_path("SampleDriver").read_bytes()
    packer = shell({"in": image_path("VlanConfigDriver").read_bytes()})
    packer.run("eficompress in z")
    legacy = rom_image(b"legacy", code_type=0)
    packed = rom_image(packer.disk.read("z"), compressed=True, last=True)
    foreign = bytearray(plain)
    struct.pack_into("<H", foreign, struct.unpack_from("<I", plain, 0x3C)[0] + 4, 0xAA64)
    read_only = fat_disk({"a.rom": legacy + rom_image(plain) + packed})
    read_only.mtools("mattrib", "+r", "::/a.rom")
    session = shell({"legacy.rom": legacy, "endless.rom": rom_image(plain, length=0),
                     "short.rom": b"\x55\xaa", "arm.rom": rom_image(bytes(foreign))},
                    disks=[read_only])  # fmt: skip
    session.check([
        ("loadpcirom legacy.rom", re.compile("load result: Not Found"), NOT_FOUND),
        ("loadpcirom arm.rom", re.compile("Image 0 unable to load.\n.*Not Found"), NOT_FOUND),
        ("loadpcirom endless.rom short.rom", re.compile("Image 0 is corrupt.*\n.*\n.*Image 0 is"),
         NOT_FOUND),
        ("loadpcirom fs1:a.rom", "Image 'FS1:\\a.rom' load result: Success\n", 0),
        ("drivers -sfo", re.compile(r"a\.rom\[1\](.*\n)*.*a\.rom\[2\]")),
        ("devices", re.compile("Sample child")),
    ])  # fmt: skip
