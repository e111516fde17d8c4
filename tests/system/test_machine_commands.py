"""map, set, date, time, timezone, load and reset."""

import re

import pytest
from harness import Image
from harness.status import DEVICE_ERROR, INVALID_PARAMETER, NOT_FOUND

SESSIONS = {
    "map": [
        ("map", re.compile(r"\AMapping table\n +FS0: Alias\(s\):.*BLK0:\n"), 0),
        ("map fs0 fs0:", re.compile("fs0:"), 0),
        ("mount work fs0:", re.compile("work:"), 0),
        ("map -sfo w* | parse Mappings 4", re.compile("work:")),
        ("ls work:\\junk.efi", ..., 0),
        ("map -d w*", "", 0),
        ("map -d work:", "map: Cannot find mapped device - 'work:'\n", INVALID_PARAMETER),
        ("map nosuch*", re.compile("Cannot find mapped device - 'nosuch.'"), 0),
        ("map -d x: -v", "map: Parameters conflict.\n", INVALID_PARAMETER),
        ("map w_1 fs0:", "map: Invalid argument - 'w_1'\n", INVALID_PARAMETER),
        ("map x 1", "map: No mappable target found - '1'\n", DEVICE_ERROR),
        ("map -t HD", "map: Invalid argument - 'HD'\n", INVALID_PARAMETER),
        ("map -d fs0:", "", 0),
        ("ls", ...),
        ("map -r", re.compile("FS0:"), 0),
    ],
    "set": [
        ('set k "a b"', ""),
        ("set k", "       k = a b\n"),
        ("set", re.compile(r"(?m)^ +k = a b$")),
        ("set -d k v", "set: Too many arguments.\n", 0),
        ("set -d k", ""),
        ("set k", "set: Environment Variable 'k' not defined.\n"),
        ("set cwd x", "set: Unable to set cwd\n"),
    ],
    "date": [
        ("time 12:00", "", 0),
        ("date 8/4/98", "", 0),
        ("date", "08/04/1998\n"),
        ("date 0000008/000004/000097", ""),
        ("date -sfo", 'ShellCommand,"date"\nDate,"04","08","2097"\n'),
        *[
            (f"date {bad}", f"date: Invalid argument - '{bad}'\n", INVALID_PARAMETER)
            for bad in ["12//", "257/1/2020", "2/29/2023", "1/1/67556", "a/1/1", "1/2/3/4"]
        ],
    ],
    "time and zone": [
        ("time 9:51 -tz 60 -d 1", "", 0),
        ("time -d", re.compile(r"\A09:5\d:\d\d \(UTC\+01:00\) DST: Affected\n\Z")),
        ("time 259:00", "time: Invalid argument - '259:00'\n", INVALID_PARAMETER),
        ("time -tz 1441 -d 256", re.compile("'1441' for flag - '-tz'\n.*'256' for"),
         INVALID_PARAMETER),
        ("time -tz -100", ""),
        ("timezone", "UTC-01:40\n"),
        ("timezone -s -3:30", "", 0),
        ("timezone -f", "UTC-03:30, Newfoundland\n"),
        ("timezone -s 1:15", "timezone: Invalid argument - '1:15'\n", INVALID_PARAMETER),
        ("timezone -s _LOCAL", ""),
        ("time", re.compile(r" \(LOCAL\)\n\Z")),
        ("timezone -l", re.compile(r"\A(UTC.*\n){35}LOCAL    , Local Time\n\Z")),
    ],
    "reset": [
        ("reset -fwui -w -s", "reset: Too many arguments.\n", INVALID_PARAMETER),
        ("reset now", "reset: Too many arguments.\n", INVALID_PARAMETER),
    ],
}


@pytest.mark.parametrize("name", SESSIONS)
def test_lines(shell, name):
    shell({"junk.efi": "MZ"}, board="linux").check(SESSIONS[name])


def test_map_knows_partitions_and_handles(shell, fat_disk):
    session = shell(disks=[fat_disk({"here": ""}, table="gpt")])
    details = session.run("map -v -t hd")
    assert "FS1:" in details and "Media Type:  HardDisk" in details
    handle = re.findall(r"Handle: +\[(\w+)\]", details)[-1]
    session.check([(f"map mine {handle}", ..., 0), ("ls mine:\\here", ..., 0)])
    session.check([("map -c", re.compile(r"HD\w+: Alias\(s\):FS1:;BLK\d:;mine:\n"))])


def test_load_starts_drivers_only(shell):
    files = {"driver.efi": Image("SampleDriver"), "app.efi": Image("Hello"), "junk.efi": "MZ"}
    shell(files).check(
        [
            ("load junk.efi", "Image 'FS0:\\junk.efi' is not an image.\n", DEVICE_ERROR),
            ("load app.efi x", re.compile("is not a driver.\nload: File not found - 'x'"),
             NOT_FOUND),
            ("load driver.efi", re.compile(r"loaded at [0-9A-F]+ - Success\n"), 0),
            ("greet you", re.compile("you"), 0),
        ]
    )


def test_reset_keeps_only_what_is_stored(shell):
    session = shell()
    for line in "set k v", "set -v t v", 'alias hi "echo x"', "timezone -s 5:30":
        session.run(line)
    session.machine.send_line("reset")
    session.machine.expect("UEFI Interactive Shell")
    session.machine.enter_shell()
    session.check([("echo %k%-%t%", "v-\n"), ("hi", "x\n"), ("timezone", "UTC+05:30\n")])
    session.machine.send_line("reset -s down")
    session.machine.expect("Reset with down (10 bytes)")
    session.machine.expect_exit()
