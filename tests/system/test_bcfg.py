"""bcfg, judged by its own listing, by boot selection and by Linux."""

import re
import struct
import zlib

from harness import Image, grub_and_linux, guest_output
from harness.guest_os import KERNEL_OPTIONS

FILES = {"a.efi": Image("Hello"), "b.efi": Image("Hello"), "data": "xyz"}
GLOBAL = "8be4df61-93ca-11d2-aa0d-00e098032b8c"
OPTION = re.compile(r"Variable: (\w+) *\n  Desc    - (.*)\n  DevPath - (.*)\n  Optional- (.)\n")


def listed(session, target="driver"):
    return OPTION.findall(session.run(f"bcfg {target} dump"))


def test_a_new_description_keeps_all_of_an_options_paths(shell):
    path = "0404080061000000" + "7fff0400"
    session = shell(board="linux")
    session.run("setvar Driver0000 -nv -bs -rt =01000000180041000000" + 2 * path)
    session.run("setvar DriverOrder -nv -bs -rt =0000")
    session.check([("bcfg driver mod 0 B", "")])
    assert "42000000" + 2 * path in session.run("setvar Driver0000").replace(" ", "").lower()


def test_adding_moving_changing_and_removing(shell):
    session = shell(FILES, board="linux")
    session.check([
        ("bcfg driver dump", "No options found.\n"),
        ("bcfg driver add 0 a.efi A", "Target = 0000.\nbcfg: Add Driver0000 as 0\n"),
        ("bcfg driver add 10000 a.efi B", "Target = 0001.\nbcfg: Add Driver0001 as 1\n"),
        ('bcfg DRIVER add 0 a.efi "C %N"', "Target = 0002.\nbcfg: Add Driver0002 as 0\n"),
    ])  # fmt: skip
    steps = [("mv 0 2", "A,B,C %N"), ("mv 2 1", "A,C %N,B"), ("rm 1", "A,B"), ("mod 1 D", "A,D")]
    for line, descriptions in steps:
        assert session.run(f"bcfg driver {line}") == ""
        assert ",".join(option[1] for option in listed(session)) == descriptions

    session.check([
        ("bcfg driver -opt 1 data", ""),
        ("bcfg driver modf 1 b.efi", ""),
        ("bcfg driver dump -v", re.compile(r"b\.efi\n  Optional- Y\n  00000000: 78 79 7A  ")),
        ('bcfg driver -opt 1 ^"p q^"', ""),
        ("bcfg driver dump -v", re.compile(r"00000000: 70 00 20 00 71 00 00 00[ -] ")),
        ("bcfg driver add 2 a.efi E", re.compile("Target = 0002")),
    ])  # fmt: skip


def test_a_refused_line_changes_nothing(shell):
    session = shell(FILES, board="linux")
    session.run("bcfg boot add 0 a.efi A")
    before = listed(session, "boot")
    out_of_range = f"Numbers must be under {len(before)}."
    refusals = {
        "boot": "Too few arguments.",
        "other dump": "Driver or Boot must be selected.",
        "boot dump x": "Too many arguments",
        "boot -v rm 0": "Invalid argument - '-v (without dump)'",
        "boot rm 0 x": "Invalid argument - 'x'",
        "boot rm 10000": out_of_range,
        "boot mv 0 0": out_of_range,
        "boot add 0 a.efi": "Too few arguments.",
        "boot add 0 none X": "Cannot open file - 'none'",
        "boot modf 0 *.efi": "The file '*.efi' matches multiple files.",
        "boot addh 0 FFF X": "Invalid argument - 'Handle Number'",
        "boot -opt": "Missing argument for flag - '-opt'",
        f"boot -opt {len(before)} data": "Invalid argument - 'Option Index'",
        "boot -opt 0 none": "File not found - 'none'",
        'boot -opt 0 ^"': "Invalid argument - '\"'",
        "boot -opt 0 0x80000000 0 0x42 1": "Invalid argument - '1'",
        "boot -opt 0 0x40000000 0 0x10000": "Invalid argument - '0x10000'",
    }
    session.check((f"bcfg {line}", f"bcfg: {why}\n") for line, why in refusals.items())
    assert listed(session, "boot") == before


def test_options_for_a_partition_and_for_handles(shell, fat_disk):
    second = fat_disk({"a.efi": ""}, table="gpt")
    session = shell(FILES, disks=[second])
    device, driver = (
        re.findall(r"^(\w+): ", session.run(f"dh -p {protocol}"), re.MULTILINE)[-1]
        for protocol in ("SimpleFileSystem", "LoadedImage")
    )
    session.check([
        ("bcfg boot addp 0 a.efi X", ""),
        (f"bcfg boot addh 0 {driver} X", re.compile("does not have DevicePath")),
        (f"bcfg driver addh 0 {device} X", "bcfg: Invalid argument - 'Handle Number'\n"),
        (f"bcfg boot modh 0 {driver}", re.compile("should point to controller")),
    ])  # fmt: skip
    for line in "boot addp 0 fs1:\\a.efi", f"boot addh 1 {device}", f"driver addh 0 {driver}":
        assert "Add" in session.run(f"bcfg {line} X")
    partition, controller, *_ = (option[2] for option in listed(session, "boot"))
    assert re.fullmatch(r"HD\(1,GPT,.*\)/\\a\.efi", partition)
    assert controller.startswith("PciRoot(")
    assert re.fullmatch(r".*/FvFile\(.*\)", listed(session)[0][2])


def test_a_driver_option_is_loaded_at_the_next_start(boot, shell):
    session = shell({"driver.efi": Image("SampleDriver")})
    session.run("bcfg driver add 0 driver.efi Sample")
    session.machine.close()
    machine = boot(disks=[session.disk], variables=session.machine.variables)
    assert "not recognized" not in machine.run("greet you")


def test_linux_starts_with_its_options_and_reads_the_hot_key(boot, shell):
    script = "cat /proc/cmdline; cd /sys/firmware/efi/efivars\n" + "".join(
        f"od -An -v -tx1 {name}-{GLOBAL} | tr -d '\\n'; echo\n"
        for name in ("Key0000", "Boot$(efibootmgr | sed -n 's/BootCurrent: //p')")
    )
    files = {name: grub_and_linux(script)[name] for name in ("vmlinuz", "initrd")}
    session = shell(files)
    options = f"{KERNEL_OPTIONS} initrd=\\initrd mark=1"
    number = int(re.search(r"Target = (\w+)", session.run("bcfg boot add 0 vmlinuz L"))[1], 16)
    session.check([(f'bcfg boot -opt 0 ^"{options}^"', ""), ("bcfg boot -opt 0 0x40000000 0 0x42", "")])
    session.machine.close()

    machine = boot(disks=[session.disk], variables=session.machine.variables)
    command_line, *variables = guest_output(machine).splitlines()
    key, option = (bytes.fromhex(line)[4:] for line in variables)  # behind the attributes
    assert command_line.endswith(options)
    assert key == struct.pack("<IIHHH", 0x40000000, zlib.crc32(option), number, 0, 0x42)
