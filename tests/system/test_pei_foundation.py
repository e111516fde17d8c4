"""The PEI foundation in the machine: real images, the real stack switch and the real timer."""

import re
import time

import pytest
from build_rom import Rom, read_manifest
from firmware_volume import FileType, SectionType, Volume, all_of, guid_bytes, section
from harness import BUILD

A_PRIORI_FILE = "1b45cc0a-156a-428a-af62-49864da0e6e6"
MEMORY_INSTALLED = "f894643d-c449-42d1-8ea8-85bdd8c65bde"
HANDED_OFF = "HOB list at"
PEI_VOLUME = range(0x820000, 0x900000)
PEI_MEMORY = range(0x0BFBE000, 0x10000000)
WAKE_MEMORY = range(0x0FF60000, 0x10000000)


def step(number):
    return f"{number:08x}-0000-0000-0000-000000000000"


def needs(*guids):
    return [section(SectionType.PEI_DEPEX, all_of(guids))]


def test_peims_run_once_each_in_the_order_of_their_needs(boot, new_path):
    peim = (BUILD / "firmware/images/StepPeim.efi").read_bytes()
    inner = Volume(0, 1 << 20)
    inner.add_image_in_place(step(5), FileType.PEIM, peim, needs(step(4)))
    nested = [*needs(MEMORY_INSTALLED), section(SectionType.VOLUME_IMAGE, inner.to_bytes())]

    rom = Rom([])
    rom.pei.add_image_in_place(step(6), FileType.PEIM, peim, needs(step(5)))
    rom.pei.add_file(step(100), FileType.VOLUME_IMAGE, nested)
    rom.pei.add_image_in_place(step(4), FileType.PEIM, peim, needs(step(3)), terse=True)
    rom.pei.add_image_in_place(step(3), FileType.PEIM, peim, needs(step(2), MEMORY_INSTALLED))
    rom.pei.add_image_in_place(step(2), FileType.PEIM, peim, [], terse=True)
    rom.pei.add_image_in_place(step(1), FileType.PEIM, peim, needs(step(6)))
    first = section(SectionType.RAW, guid_bytes(step(1)))
    rom.pei.add_file(A_PRIORI_FILE, FileType.FREEFORM, [first])
    for image in read_manifest(BUILD / "firmware/roms/pei.images"):
        rom.add(image)
    path = new_path(".rom")
    path.write_bytes(rom.to_bytes())

    machine = boot(rom=path)
    machine.expect(HANDED_OFF)
    assert re.findall(r"step (\d)", machine.before) == list("123456")


@pytest.mark.parametrize(
    "rom",
    ["pei-move", "pei-move-volumes", "pei-move-in-place", "pei-move-fixed", "pei-move-by-sec"],
)
def test_everything_survives_the_move_to_permanent_memory(boot, rom):
    machine = boot(rom=rom)
    machine.expect(HANDED_OFF)
    hole = [] if rom == "pei-move-by-sec" else ["hole"]
    assert re.findall(r"note (\w+)", machine.before) == ["stack", *hole, "pool", "pages"]
    first, second = re.findall(r"shadow PEIM at (\w+)", machine.before)
    assert int(first, 16) in PEI_VOLUME
    assert int(second, 16) in PEI_MEMORY


@pytest.mark.parametrize(
    "rom, places", [("pei-wake", [PEI_VOLUME]), ("pei-wake-shadowed", [WAKE_MEMORY] * 2)]
)
def test_a_wake_runs_peims_in_place_unless_built_to_shadow_them(boot, rom, places):
    machine = boot(rom=rom)
    machine.expect(HANDED_OFF)
    machine.monitor("o /b 0x70 0x0f")  # the CMOS byte that tells of a wake
    machine.monitor("o /b 0x71 0xfe")
    machine.qmp("system_reset")
    machine.expect("boot mode 17")
    addresses = re.findall(r"shadow PEIM at (\w+)", machine.before)
    assert all(int(address, 16) in place for address, place in zip(addresses, places, strict=True))


@pytest.mark.parametrize("chipset", ["q35", "pc"])
def test_delayed_functions_are_neither_early_nor_endless(boot, chipset):
    started = time.monotonic()
    machine = boot(rom="pei-delayed", chipset=chipset)
    machine.expect("step 1")  # a PEIM that needs what the first function installs
    assert time.monotonic() - started >= 5
    machine.expect("ERROR: C80000002:V03020006")
    assert time.monotonic() - started >= 5 + 10
    machine.expect(HANDED_OFF)
