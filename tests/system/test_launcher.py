"""The launcher behind `make run`, in a terminal."""

import re
import shutil
import sys
import termios

import pexpect

from harness import ROOT, FatDisk, ctrl, image_path, make_iso, rom_path
from harness.machine import TIMEOUT


COLOURS = r"\x1b\[[0-9;]*m"
OPTION = r"Variable: (Boot\w+)\s+Desc +- ([^\r\n]*)"  # in what `bcfg boot dump` shows


def launch(*arguments, rom="pei"):
    words = ["-B", ROOT / "tools/run.py", "--rom", rom_path(rom), *arguments]
    return pexpect.spawn(sys.executable, [str(word) for word in words], timeout=TIMEOUT)


def test_it_keeps_its_disk_and_leaves_the_terminal_sane(tmp_path):
    state, folder = tmp_path / "state, with a comma", tmp_path / "folder"
    (folder / "efi").mkdir(parents=True)
    FatDisk(tmp_path / "extra.img", 8)
    contents = []
    for options in ([], ["--folder", folder, "--disk", tmp_path / "extra.img", "--network"]):
        with launch("--state", state, *options) as terminal:
            terminal.expect("Ctrl-A")
            terminal.expect("HOB list")
            terminal.send(ctrl("C") + ctrl("A") + "x")
            terminal.expect(pexpect.EOF)
            assert termios.tcgetattr(terminal)[3] & termios.ICANON
        assert terminal.exitstatus == 0
        with (state / "disk.img").open("rb") as disk:
            contents.append(disk.read(512))  # with the random serial number
    assert contents[0] == contents[1]


def test_a_folder_boots_on_a_machine_that_has_booted_before(tmp_path):
    state, folder = tmp_path / "state", tmp_path / "folder"
    (folder / "EFI/BOOT").mkdir(parents=True)
    shutil.copyfile(image_path("Hello"), folder / "EFI/BOOT/BOOTX64.EFI")
    for options, expected in (([], "Shell>"), (["--folder", folder], "Hello from an image")):
        with launch("--state", state, *options, rom="firmware") as terminal:
            terminal.expect(expected)
            terminal.send(ctrl("A") + "x")
            terminal.expect(pexpect.EOF)


def test_a_disk_or_folder_given_boots_first_whatever_booted_before(tmp_path):
    state, folder = tmp_path / "state", tmp_path / "folder"
    (folder / "EFI/BOOT").mkdir(parents=True)
    shutil.copyfile(image_path("Hello"), folder / "EFI/BOOT/BOOTX64.EFI")
    disk = FatDisk(tmp_path / "hello.img", 8)
    disk.add({"EFI/BOOT/BOOTX64.EFI": image_path("Hello")})
    iso = make_iso(tmp_path / "hello.iso", disk)
    # Each kind of device in turn, after plain runs and after each other, on one store.
    runs = [[], ["--folder", folder], ["--disk", iso], []]
    runs += [["--folder", folder], ["--disk", disk.path]]
    started, stored = [], []
    for options in [*runs, []]:
        with launch("--state", state, "--network", *options, rom="firmware") as terminal:
            if terminal.expect(["Hello from an image", "Shell>"]):
                started.append("shell")
                if not stored:  # an order of the user's own, with HTTP over IPv6 before IPv4
                    terminal.send("bcfg boot mv 3 2\r")
                    terminal.expect("Shell>")
                terminal.send("bcfg boot dump\r")
                terminal.expect("Shell>")
                stored.append(re.findall(OPTION, re.sub(COLOURS, "", terminal.before.decode())))
            else:
                started.append("loader")
            terminal.send(ctrl("A") + "x")
            terminal.expect(pexpect.EOF)
    assert started == ["loader" if options else "shell" for options in [*runs, []]]
    # The runs without them find the store's options, numbers and order as the user left them.
    assert "HTTPv6" in stored[0][2][1] and stored.count(stored[0]) == len(stored), stored
