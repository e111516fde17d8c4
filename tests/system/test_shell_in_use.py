"""The shell together with its commands: what outlasts a reset, long pipes, and disk names."""

import re

from harness import Image


def restart(session):
    session.machine.send_line("reset")
    session.machine.expect("UEFI Interactive Shell")
    session.machine.enter_shell()


def test_an_alias_outlasts_a_reset_unless_it_is_volatile(shell):
    session = shell()
    session.check([('alias hi "echo x"', ""), ('alias -v ho "echo y"', "")])
    restart(session)
    session.check([("hi", "x\n"), ("ho", re.compile("not recognized"))])


def test_a_temporary_environment_loses_no_variable(shell):
    session = shell({"probe.efi": Image("ShellProbe")})
    session.check([("set kept 1", ""), ("set hidden 2", ""), ("set -v passing 3", "")])
    before = sorted(session.run("set").splitlines())
    assert "given = 5" in session.run("probe execute set kept=4 given=5")
    assert sorted(session.run("set").splitlines()) == before

    session.machine.send_line("probe execute reset given=5")
    session.machine.expect("startup.nsh")
    session.machine.enter_shell()
    session.check([("echo %kept% %hidden% [%given%]", "1 2 []\n")])


def test_both_kinds_of_pipe_carry_a_long_listing(shell):
    session = shell({f"many/file {number}.txt": "" for number in range(2000)})
    listed = [name for name in session.disk.names() if name.endswith(".txt")]
    for pipe in "|", "|a":
        session.check([(f"ls -sfo many\\*.txt {pipe} parse FileInfo 2 >a names", "")])
        names = session.disk.read("names").decode().replace("\\", "/").splitlines()
        assert sorted(name.removeprefix("FS0:/") for name in names) == listed


def test_disks_keep_their_names(shell, fat_disk):
    session = shell(disks=[fat_disk(table="gpt"), fat_disk(table="dos")])
    table = session.run("map")
    volumes = re.findall(r"FS\d: Alias\(s\):(\w+):;BLK\d:\n +(\S+)", table)
    names, paths = zip(*volumes)
    assert [name[:2] for name in names] == ["F0", "HD", "HD"]
    assert list(paths) == sorted(paths)
    assert session.run("map -r") == table
    restart(session)
    assert session.run("map") == table
