"""The DXE core on the machines that it is made for."""

import re
import struct
import uuid

import pytest

from harness import Image, image_path
from harness.status import ACCESS_DENIED, SUCCESS

PROBE = {"probe.efi": Image("DxeProbe")}
BINS_VENDOR = uuid.UUID("4c19049f-4137-4dd3-9c10-8b97a83ffdfa")


@pytest.mark.parametrize("chipset", ["q35", "pc"])
@pytest.mark.parametrize("memory", [64, 6144])
@pytest.mark.parametrize("flash", [{}, {"variables": None}], ids=["flash", "no-flash"])
def test_an_application_on_a_disk_is_booted(boot, fat_disk, chipset, memory, flash):
    disk = fat_disk({"EFI/BOOT/BOOTX64.EFI": image_path("Hello")})
    boot(chipset=chipset, memory=memory, disks=[disk], **flash).expect("Hello from an image")


@pytest.mark.parametrize(
    "chipset, wanted",
    [
        ("q35", {10: 0x600, 11: 0x6000, 12: 0xA000, 13: 0xC0000000, 14: 0x3C000000}),
        ("pc", {10: 0xB000}),
    ],
)
def test_what_pei_stored_reaches_dxe(shell, chipset, wanted):
    listing = shell(PROBE, chipset=chipset).run("probe settings")
    settings = [(int(token), int(value, 16)) for token, value in re.findall(r"(\d+)=(\w+)", listing)]
    assert [token for token, _ in settings] == list(range(1, 43))
    assert wanted.items() <= set(settings)


def test_the_memory_bins_kept_for_the_next_boot_fit_in_the_machine(shell):
    """They grow with what was allocated of each type, not with what the chipset reserves."""
    variables = shell(memory=64).machine.variables
    name = BINS_VENDOR.bytes_le + "MemoryTypeInformation\0".encode("utf-16-le")
    bins = dict(struct.iter_unpack("<II", variables.read_bytes().rpartition(name)[2][:64]))
    assert list(bins) == [10, 9, 0, 6, 5, 3, 4, 16]
    assert 4096 * sum(bins.values()) < 64 << 20


def test_timers_interrupt_and_exit_returns_to_the_caller(shell):
    session = shell(PROBE)
    for experiment, status in [("ticks", SUCCESS), ("exit", ACCESS_DENIED), ("ticks", SUCCESS)]:
        session.run(f"probe {experiment}")
        assert session.last_error() == status


@pytest.mark.parametrize("experiment", ["null-function", "null-protocol"])
def test_a_null_call_names_its_image(shell, experiment):
    machine = shell(PROBE).machine
    machine.send_line(f"probe {experiment}")
    assert re.match(r"FATAL: DxeProbe\+0x[0-9A-F]{4}:", machine.expect_fatal())


def test_a_jump_to_null_with_the_stack_beyond_the_map_still_reports(shell):
    """Who jumped is not known, and the report does not fault again looking for it."""
    machine = shell(PROBE).machine
    machine.send_line("probe null-without-stack")
    assert machine.expect_fatal() == "FATAL: unknown+0x0: processor exception 14 at 0x0"


@pytest.mark.parametrize("experiment", ["overflow-stack", "write-page-tables"])
def test_a_broken_stack_or_page_table_ends_in_a_fatal_line_not_a_reset(shell, experiment):
    """The guard pages and the read-only tables fault first, and the report has its own stack."""
    machine = shell(PROBE).machine
    machine.send_line(f"probe {experiment}")
    assert re.match(r"FATAL: DxeProbe\+0x[0-9A-F]{4}: processor exception 14", machine.expect_fatal())


def test_guard_pages_and_page_tables_are_the_loaders_after_exit_boot_services(shell):
    """They are boot services data, which a loader still on the firmware's tables may use."""
    machine = shell(PROBE).machine
    machine.send_line("probe write-after-leaving")
    machine.expect("wrote to a guard page and to the page tables")


def test_the_watchdog_resets_a_machine_that_hangs_at_a_raised_priority(shell):
    machine = shell(PROBE).machine
    machine.qmp("query-status")
    machine.send_line("probe hang")
    machine.expect_event("RESET")
