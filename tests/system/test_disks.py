"""PCI, virtio disks, partitions and FAT in the machine, as the shell and QEMU's monitor see them."""

import re

import pytest

from harness import Disk

BRIDGES = {
    "q35": [
        "pcie-root-port,id=empty,chassis=1,multifunction=on,addr=8.0",
        "pcie-root-port,id=used,chassis=2,addr=8.1",
        "pcie-pci-bridge,id=outer,bus=used",
        "pci-bridge,id=inner,bus=outer,addr=3,chassis_nr=3",
    ],
    "pc": [
        "pci-bridge,id=outer,chassis_nr=1",
        "pci-bridge,id=inner,bus=outer,addr=3,chassis_nr=2",
    ],
}


def devices(*descriptions):
    return [word for description in descriptions for word in ("-device", description)]


def disk_behind(bus, disk):
    drive = f"if=none,id=far,format=raw,file={disk.path}"
    return ["-drive", drive, *devices(f"virtio-blk-pci,drive=far,bus={bus},addr=5")]


def regions(functions):
    """The (kind, start, size) of every BAR below a bus of query-pci."""
    for function in functions:
        for region in function["regions"]:
            if region["bar"] < 6:
                yield region["type"], region["address"], region["size"]
        yield from regions(function.get("pci_bridge", {}).get("devices", []))


@pytest.mark.parametrize("chipset, memory, table", [("q35", 64, "gpt"), ("pc", 6144, "dos")])
def test_a_disk_behind_bridges_is_read_and_written(shell, fat_disk, chipset, memory, table):
    far = fat_disk({"A folder/A long name.txt": "from afar"}, table=table)
    arguments = devices(*BRIDGES[chipset]) + disk_behind("inner", far)
    session = shell(chipset=chipset, memory=memory, arguments=arguments)
    session.check(
        [
            ('type "fs1:\\a folder\\a long name.txt"', re.compile("from afar")),
            ('echo back >a "fs1:\\A new file"', ""),
        ]
    )
    assert far.read("A new file") == b"back\r\n"
    far.check()

    bars = regions(session.machine.qmp("query-pci")[0]["devices"])
    decoded = sorted(bar for bar in bars if bar[1] != -1)
    assert len(decoded) >= 4
    for (kind, start, size), (next_kind, next_start, _) in zip(decoded, decoded[1:]):
        assert kind != next_kind or start + size <= next_start


def test_a_read_only_disk_refuses_writes(shell, fat_disk):
    disk = fat_disk({"f": "text"})
    session = shell(disks=[Disk(disk, drive="readonly=on", device="disable-legacy=on")])
    session.run("echo x >a fs1:\\g")
    session.check([("type fs1:\\f", re.compile("text"))])
    assert disk.names() == ["f"]


def test_disks_come_back_after_all_drivers_were_stopped(shell, fat_disk):
    session = shell(disks=[fat_disk({"f": "still here"}, table="gpt")])
    session.check(
        [
            ("reconnect -r", ...),
            ("map -r", ...),
            ("type fs1:\\f", re.compile("still here")),
            ("devtree", re.compile("PCI Root Bridge.*Virtio Disk.*FAT Volume", re.DOTALL)),
        ]
    )


def test_the_vga_adapter_starts_in_a_graphics_mode(boot, tmp_path):
    machine = boot(arguments=devices("VGA")).enter_shell()
    machine.qmp("screendump", filename=str(tmp_path / "screen.ppm"))
    _, width, height = (tmp_path / "screen.ppm").read_bytes().split(maxsplit=3)[:3]
    assert (int(width), int(height)) == (1024, 768)
