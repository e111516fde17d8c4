"""The launcher behind `make run`, in a terminal."""

import sys
import termios

import pexpect

from harness import ROOT, FatDisk, ctrl, rom_path
from harness.machine import TIMEOUT


def launch(*arguments):
    words = ["-B", ROOT / "tools/run.py", "--rom", rom_path("pei"), *arguments]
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
