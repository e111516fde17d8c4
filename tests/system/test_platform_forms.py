"""The RAM disk form, the file explorer behind it, and the platform's own form."""

import hashlib
import re

import pytest

from harness import Image, Key, SetupScreen, grub_and_linux, guest_output

RAM_DISKS = "2a46715f-3581-4a55-8e73-2b769aaa30c5", "RAM Disk HII Main Screen"
PLATFORM = "d9dcc5df-4007-435e-9098-8970935504b2", "Kestry Settings"
FORM = {"form.efi": Image("ShowForm")}
PROBE = {"probe.efi": Image("DxeProbe")}
CONFIG_VENDOR = "7235C51C-0C80-4CAB-87AC-3B084A6304B1"


def open_form(session, form):
    guid, title = form
    session.machine.send_line(f"form {guid}")
    return SetupScreen(session.machine).expect_title(title)


def close_form(setup):
    setup.machine.send(Key.ESC)
    setup.machine.expect_prompt()


def listed_disks(setup):
    """The address and size of each."""
    ranges = re.findall(r"RAM Disk \d+: \[(\w+), (\w+)\]", " ".join(setup.rows))
    return [(int(first, 16), int(last, 16) - int(first, 16) + 1) for first, last in ranges]


def create_from_file(setup, *rows):
    setup.enter("Create from file")
    setup.expect_title("File Explorer")
    setup.walk("KESTRY, [PciRoot", *rows)
    setup.expect_title(RAM_DISKS[1])


def test_a_disk_from_a_file_holds_a_file_system(shell, fat_disk):
    image = fat_disk({"note.txt": "from the image"}, size_mib=2)
    session = shell({**FORM, "a/b/c.txt": "", "a/disk.img": image.path})
    setup = open_form(session, RAM_DISKS)
    create_from_file(setup, "<a>", "<b>", "<..>", "disk.img")
    [(address, size)] = listed_disks(setup)
    close_form(setup)

    session.run("map -r")
    session.check([("type fs1:\\note.txt", "from the image\n"), ("echo new >a fs1:\\new.txt", "")])
    image.path.write_bytes(session.machine.read_memory(address, size))
    image.check()
    assert image.read("new.txt") == b"new\r\n"


def test_raw_disks_are_cleared_and_can_be_removed(shell):
    session = shell(FORM)
    setup = open_form(session, RAM_DISKS)
    setup.enter("Create raw")
    setup.fill("Size (Hex):", "FFFFFFFFFFFFFFFF")
    setup.enter("Create & Exit", message="Not enough memory to create the RAM disk!")
    setup.enter("Discard & Exit")
    for size in ("100000", None, "2000"):
        setup.enter("Create raw")
        if size:
            setup.fill("Size (Hex):", size)
        setup.enter("Create & Exit")
    disks = listed_disks(setup)
    assert [size for _, size in disks] == [0x100000, 0x1000, 0x2000]
    assert not any(session.machine.read_memory(*disks[0]))

    setup.walk("RAM Disk 0", "RAM Disk 1", "Remove selected")
    assert listed_disks(setup) == disks[2:]


@pytest.mark.parametrize(
    "kind, made, message",
    [("File", "a/twenty-characters.20", "Fail to register the newly created RAM disk!"),
     ("Folder", "a/twenty-characters.20/", "File content read error!")],
)  # fmt: skip
def test_the_explorer_creates_an_item_in_the_listed_folder(shell, kind, made, message):
    """The form goes on to make a disk of what was made, which cannot be done."""
    session = shell({**FORM, "a/old.txt": ""})
    setup = open_form(session, RAM_DISKS)
    setup.enter("Create from file")
    setup.walk("KESTRY", "<a>", f"***NEW {kind.upper()}***")
    setup.fill(f"{kind} Name", "twenty-characters.20")
    setup.enter(f"Create {kind} and Exit", message=message)
    close_form(setup)
    assert made in session.disk.names()
    session.disk.check()


def test_linux_finds_a_disk_in_reserved_memory(shell, fat_disk):
    files = grub_and_linux("modprobe -a nfit nd_pmem; sha256sum /dev/pmem0")
    files["EFI/BOOT/grub.efi"] = files.pop("EFI/BOOT/BOOTX64.EFI")
    image = fat_disk({"note.txt": "text"}, size_mib=2).path
    session = shell({**FORM, **files, "disk.img": image})
    setup = open_form(session, RAM_DISKS)
    setup.pick("Disk Memory Type:", "Reserved")
    create_from_file(setup, "disk.img")
    close_form(setup)
    session.machine.send_line("EFI\\BOOT\\grub.efi")
    assert hashlib.sha256(image.read_bytes()).hexdigest() in guest_output(session.machine)


def test_the_preferred_resolution_holds_from_the_next_start(shell, new_path):
    vga = ["-device", "VGA,romfile="]
    first = shell(FORM, arguments=vga)
    setup = open_form(first, PLATFORM)
    setup.pick("Change Preferred Resolution", "800x600")
    setup.leave_by("Commit Changes and Exit")
    first.machine.expect_prompt()
    first.machine.close()

    second = shell({**FORM, **PROBE}, arguments=vga, variables=first.machine.variables)
    stored = second.run(f"dmpstore PlatformConfig -guid {CONFIG_VENDOR}")
    assert re.search(rf"NV\+RT\+BS .{CONFIG_VENDOR}:PlatformConfig. DataSize = 0x08\n"
                     r" *00000000: 20 03 00 00 58 02 00 00-", stored), stored
    settings = dict(re.findall(r"(\d+)=(\w+)", second.run("probe settings")))
    assert (settings["36"], settings["37"], settings["42"]) == ("320", "258", "1")
    assert open_form(second, PLATFORM).value("Preferred Resolution at Next Boot") == "800x600"
    picture = new_path(".ppm")
    second.machine.qmp("screendump", filename=str(picture))
    assert picture.read_bytes().split()[1:3] == [b"800", b"600"]
