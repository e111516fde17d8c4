"""From the reset vector to the DXE hand-off, on the ROMs of tests/apps/pei_probes."""

import re
import struct
import uuid

import pytest

KIB, MIB, GIB = 1 << 10, 1 << 20, 1 << 30

HAND_OFF, ALLOCATION, RESOURCE, GUID_HOB, CPU, END = 1, 2, 3, 4, 6, 0xFFFF
RAM, MMIO = 0, 1
ACPI_NVS = 10
STACK = uuid.UUID("4ed4bf27-4092-42e9-807d-527b1d00c9bd").bytes_le
STATUS_CODE_LOG = uuid.UUID("060cc026-4c0d-4dda-8f41-595fef00a502").bytes_le
RUNTIME_PAGES, PM_BASE = 2, 10
WINDOW_BASE, WINDOW_SIZE, WINDOW64_BASE, WINDOW64_SIZE = 13, 14, 15, 16


def printed_values(kind, text):
    return {int(key): int(value, 16) for key, value in re.findall(kind + r" (\d+) = (\w+)", text)}


class HandOff:
    """What the DXE core would find."""

    def __init__(self, machine):
        address = int(machine.expect(re.compile(r"HOB list at (\w+)\n"))[1], 16)
        self.settings = printed_values("setting", machine.before)
        self.msrs = printed_values("msr", machine.before)
        self._hobs = []
        data = machine.read_memory(address, 64 * KIB)
        while (header := struct.unpack_from("<HH", data))[0] != END:
            self._hobs.append((header[0], data[8 : header[1]]))
            data = data[header[1] :]

    def bodies(self, kind, name=b""):
        return [body for its_kind, body in self._hobs if its_kind == kind and body.startswith(name)]

    def pei_memory(self):
        top, bottom = struct.unpack_from("<8xQQ", self.bodies(HAND_OFF)[0])
        return bottom, top

    def resources(self, wanted):
        fields = (struct.unpack("<16xI4xQQ", body) for body in self.bodies(RESOURCE))
        return [(base, base + size) for kind, base, size in fields if kind == wanted]

    def allocations(self, name=b""):
        return [struct.unpack_from("<16xQQI", body) for body in self.bodies(ALLOCATION, name)]

    def is_uncacheable(self, address):
        pairs = ((self.msrs[0x200 + 2 * i], self.msrs[0x201 + 2 * i]) for i in range(8))
        uncacheable = ((base, mask) for base, mask in pairs if mask & 0x800 and base & 0xFF == 0)
        return any((address ^ base) & mask & ~0xFFF == 0 for base, mask in uncacheable)


@pytest.mark.parametrize("chipset, pm_base", [("q35", 0x600), ("pc", 0xB000)])
def test_a_small_machine_is_described_and_set_up(boot, chipset, pm_base):
    machine = boot(rom="pei", chipset=chipset, cpus=2)
    state = HandOff(machine)

    assert "PROGRESS" not in machine.text
    assert state.pei_memory() == (0x0BFBE000, 256 * MIB)
    assert state.allocations(STACK) == [(0x0BFBE000, 0x20000, 4)]
    assert state.resources(RAM) == [(0, 640 * KIB), (MIB, 256 * MIB)]
    assert state.bodies(CPU)[0][:2] == bytes([36, 16])
    assert (state.settings[RUNTIME_PAGES], state.settings[PM_BASE]) == (0x0FFE0000, pm_base)
    assert re.search(f"{pm_base + 8:016x}-.*acpi-tmr", machine.monitor("info mtree -f"))
    if chipset == "q35":
        assert "0x29c08086" in machine.monitor("xp /1wx 0xb0000000")


@pytest.mark.parametrize("chipset, low", [("q35", 2 * GIB), ("pc", 3 * GIB)])
def test_a_large_machine_has_ram_above_4_gib(boot, chipset, low):
    state = HandOff(boot(rom="pei", chipset=chipset, memory=6144))

    assert state.resources(RAM)[1:] == [(MIB, low), (4 * GIB, 10 * GIB - low)]
    assert (0xC0000000, 0xFC000000) in state.resources(MMIO)


def test_pei_memory_never_covers_the_volumes(boot):
    assert HandOff(boot(rom="pei", memory=64)).pei_memory() == (20 * MIB, 64 * MIB)

    machine = boot(rom="pei-serial", memory=16)
    assert re.fullmatch(r"FATAL: PlatformPeim\+0x\w+: too little memory", machine.expect_fatal())
    assert "ERROR: C80000002:V0005100A I0" in machine.text


@pytest.mark.parametrize(
    "chipset, memory", [("q35", 256), ("q35", 1025), ("pc", 129), ("pc", 2049)]
)
def test_ram_is_cached_and_the_pci_window_is_not(boot, chipset, memory):
    state = HandOff(boot(rom="pei", chipset=chipset, memory=memory))
    window = state.settings[WINDOW_BASE]

    assert window + state.settings[WINDOW_SIZE] == 0xFC000000
    assert all(state.is_uncacheable(address) for address in range(window, 4 * GIB, MIB))
    assert not any(state.is_uncacheable(address) for address in range(0, memory * MIB, MIB))
    assert state.msrs[0x2FF] == 0xC06
    assert [state.msrs[fixed] for fixed in (0x250, 0x259, 0x26F)] == [0x0606060606060606, 0, 0]


def test_a_64_bit_window_widens_the_address_space(boot):
    state = HandOff(boot(rom="pei-wide", arguments=["-cpu", "qemu64,+pdpe1gb"]))

    assert (state.settings[WINDOW64_BASE], state.settings[WINDOW64_SIZE]) == (64 * GIB, 65 * GIB)
    assert state.bodies(CPU)[0][0] == 38
    assert state.pei_memory() == (192 * MIB - 2 * 4 * KIB, 256 * MIB)  # tables of 1 GiB pages


def test_serial_output_shows_what_the_log_holds(boot):
    machine = boot(rom="pei-serial")
    log = HandOff(machine).bodies(GUID_HOB, STATUS_CODE_LOG)[0][16:]
    wraps, count, capacity = struct.unpack_from("<HHI", log)
    logged = [value for _, value, _ in struct.iter_unpack("<III", log[8 : 8 + 12 * count])]

    assert (wraps, capacity) == (0, 85)
    assert logged == [0x03020003, *[0x03020002, 0x03020003] * 3, 0x03021001]
    assert re.findall("PROGRESS.*", machine.text) == [f"PROGRESS CODE: V{v:08X} I0" for v in logged]


def test_a_missing_loader_is_reported(boot):
    boot(rom="pei-no-loader").expect("ERROR: C80000002:V03021001 I0")


def test_an_exception_names_its_image(boot):
    assert re.fullmatch(r"FATAL: FaultyPeim\+0x1\w{3}: .* 6", boot(rom="pei-faulty").expect_fatal())


def suspend_and_wake(machine):
    machine.monitor("o /h 0x604 0x2400")  # the sleep type of S3, and SLP_EN
    machine.expect_event("SUSPEND")
    machine.qmp("system_wakeup")


def test_a_wake_is_a_fresh_boot_without_s3_support(boot):
    machine = boot(rom="pei", s3=True)
    first = HandOff(machine).pei_memory()
    suspend_and_wake(machine)

    assert HandOff(machine).pei_memory() == first


def test_a_resume_writes_only_to_memory_kept_from_the_os(boot):
    machine = boot(rom="pei-s3", memory=64, s3=True)
    kept = [(base, size) for base, size, kind in HandOff(machine).allocations() if kind == ACPI_NVS]
    assert (64 * MIB - 0xA0000, 0xA0000) in kept

    def memory_of_the_os():
        ram = bytearray(machine.read_memory(0, 64 * MIB))
        for base, size in kept:
            ram[base : base + size] = bytes(size)
        return ram

    before = memory_of_the_os()
    suspend_and_wake(machine)
    machine.expect(re.compile("80000002.*03031005"))  # this ROM saves no records
    assert "boot mode 17" in machine.text
    assert hash(bytes(memory_of_the_os())) == hash(bytes(before))
