"""Boot selection, judged by GRUB and Linux."""

import re
import struct

import pytest

import qemu_command

from harness import Disk, Image, grub_and_linux, guest_output, image_path
from harness.guest_os import DEBIANS_OWN, KERNEL_OPTIONS

GLOBAL = "8be4df61-93ca-11d2-aa0d-00e098032b8c"

SURVEY = """
modprobe -a virtio_pci virtio_blk virtio_net
echo cpus $(nproc) memory $(awk '/MemTotal/ {print $2}' /proc/meminfo)
echo devices $(ls /dev/vd*) $(ls /sys/class/net) $(ls /sys/firmware/acpi/tables)
dmidecode -s system-product-name
efibootmgr
dmesg | grep -iE 'firmware bug|efi.*(fail|error|invalid)|call trace|ACPI.*error'
"""
DEBIAN_SCRIPT = "uname -r; grep MemTotal /proc/meminfo"


@pytest.mark.parametrize("chipset, memory, cpus", [("q35", 256, 4), ("pc", 6144, 1), ("q35", 6144, 1)])
def test_grub_starts_linux_which_finds_the_whole_machine(boot, fat_disk, chipset, memory, cpus):
    disk = fat_disk(grub_and_linux(SURVEY, "lsefi; lsefisystab; lsefimmap"), table="gpt")
    machine = boot(
        chipset=chipset, memory=memory, cpus=cpus, disks=[disk], nics=["user,restrict=on"],
        arguments=["-smbios", "type=1,product=ACME"],
    )  # fmt: skip
    for listed_by_grub in ("simple FS", "Vendor: Kestry", "ACPI-2.0", "conv-mem"):
        machine.expect(listed_by_grub)

    totals, devices, product, *options = guest_output(machine).splitlines()
    assert int(totals.split()[1]) == cpus
    assert int(totals.split()[3]) > (memory * 0.97 - 64) * 1024
    assert {"/dev/vda1", "eth0", "FACP", "APIC"} <= set(devices.split())
    assert product == "ACME"
    assert "BootCurrent: 0000" in options and "Boot0000* UEFI Misc Device" in options
    assert [line for line in options if not re.match("Boot|Timeout", line)] == []
    machine.expect_exit()


def expect_debians_kernel(machine, memory):
    release, total = guest_output(machine).splitlines()
    assert release.endswith("-amd64") and "cloud" not in release
    assert int(total.split()[1]) > (memory - 64) * 1024
    machine.expect_exit()


# Debian's kernel asks for 64 MiB in one piece, and its GRUB for that twice, beside a heap of a
# quarter of the free memory.
@pytest.mark.parametrize("chipset", ["q35", "pc"])
def test_debians_own_grub_starts_its_kernel_in_256_mib(boot, fat_disk, chipset):
    disk = fat_disk(grub_and_linux(DEBIAN_SCRIPT, files=DEBIANS_OWN), table="gpt")
    expect_debians_kernel(boot(chipset=chipset, memory=256, disks=[disk]), 256)


def test_debians_own_kernel_starts_by_itself_in_128_mib(shell):
    files = grub_and_linux(DEBIAN_SCRIPT, files=DEBIANS_OWN)
    session = shell({"linux.efi": files["vmlinuz"], "initrd": files["initrd"]}, memory=128)
    session.machine.send_line(f"fs0:linux.efi {KERNEL_OPTIONS} initrd=\\initrd")
    expect_debians_kernel(session.machine, 128)


def test_an_option_and_boot_next_that_linux_writes_are_obeyed_once(boot, fat_disk):
    script = f"""
    cat /proc/cmdline
    modprobe -a virtio_pci virtio_blk
    grep -q direct /proc/cmdline || efibootmgr -q -C -b 42 -d /dev/vda -p 1 -L Direct \\
        -l '\\vmlinuz' -u '{KERNEL_OPTIONS} initrd=\\initrd direct'
    grep -q direct /proc/cmdline || efibootmgr -q -n 42
    efibootmgr | grep -E 'BootCurrent|BootNext'
    """
    disk = fat_disk(grub_and_linux(script), table="gpt")
    first = boot(disks=[disk])
    assert "BootNext: 0042" in guest_output(first)
    first.expect_exit()

    second = boot(disks=[disk], variables=first.variables)
    assert guest_output(second).endswith("initrd=\\initrd direct\nBootCurrent: 0042\n")
    second.expect_exit()

    boot(disks=[disk], variables=first.variables).expect("Welcome to GRUB")


def test_a_disk_without_a_real_loader_is_passed_over(boot, fat_disk):
    text = fat_disk({"EFI/BOOT/BOOTX64.EFI": "not an image"}, table="gpt")
    loader = fat_disk({"EFI/BOOT/BOOTX64.EFI": image_path("Hello")}, table="dos")
    machine = boot(disks=[text, loader])
    machine.expect("Boot0000 (UEFI Misc Device) did not boot: Load Error")
    machine.expect("\n  The boot option names no bootable image.\n")
    machine.expect("Hello from an image []")


def test_the_countdown_obeys_its_keys_and_a_garbled_console_is_replaced(boot, shell):
    script = r"""
    efibootmgr -q -t 65535
    cd /sys/firmware/efi/efivars
    cat ConOut-* | md5sum
    printf '\7\0\0\0\1\1\0\0\177\377\4\0' > ConOut-8be4df61-93ca-11d2-aa0d-00e098032b8c
    cat ConOut-* | wc -c
    """
    files = {name: grub_and_linux(script)[name] for name in ("vmlinuz", "initrd")}
    session = shell({"linux.efi": files["vmlinuz"], "initrd": files["initrd"], "a.efi": Image("Hello")})
    session.run("bcfg boot add 2 a.efi Last")
    session.run("bcfg boot -opt 2 0x40000000 0 0x42")
    start_linux = f"fs0:linux.efi {KERNEL_OPTIONS} initrd=\\initrd"
    session.machine.send_line(start_linux)
    first = guest_output(session.machine)
    assert first.endswith("\n12\n")
    session.machine.expect_exit()

    machine = boot(disks=[session.disk], variables=session.machine.variables)
    machine.expect("or Enter to boot")
    machine.send("\r")
    machine.enter_shell().send_line(start_linux)
    assert guest_output(machine) == first
    machine.expect_exit()

    machine = boot(disks=[session.disk], variables=machine.variables)
    machine.expect("or Enter to boot")
    machine.send("B")
    machine.expect("Hello from an image")


def test_a_partition_is_found_again_after_its_disk_moved(boot, shell, fat_disk):
    moving = fat_disk({"a.efi": image_path("Hello")}, table="gpt")
    session = shell(disks=[moving])
    session.run("bcfg boot addp 0 fs1:\\a.efi Moving")
    session.machine.close()
    for disks in [moving], [fat_disk(), fat_disk(), moving]:
        machine = boot(disks=disks, variables=session.machine.variables)
        machine.expect("Hello from an image")
        machine.close()


@pytest.mark.parametrize("chipset, place", [("q35", "bus=bridge,addr=3"), ("pc", "")])
def test_a_disk_with_a_boot_index_boots_first_and_the_order_stays(boot, fat_disk, chipset, place):
    empty, hello = fat_disk(), fat_disk({"EFI/BOOT/BOOTX64.EFI": image_path("Hello")})
    bridge = ["-device", "pci-bridge,id=bridge,chassis_nr=1"]
    first = boot(chipset=chipset, disks=[empty], arguments=bridge)
    order = first.boot_descriptions()
    first.close()

    def with_hello(index):
        disk = qemu_command.disk(1, hello, device_options=",".join(filter(None, [place, index])))
        return boot(
            chipset=chipset, disks=[empty], arguments=bridge + disk, variables=first.variables
        )

    indexed = with_hello("bootindex=0")
    indexed.expect("Hello from an image")
    indexed.close()
    # New to the store, the disk's option went behind the shell, where it stays.
    assert with_hello("").boot_descriptions()[:-1] == order


# As an installer registers its loader: by the partition alone, behind the options there were.
INSTALL = r"""
modprobe -a virtio_pci virtio_blk
efibootmgr | grep -q Installed || {
    efibootmgr -q -c -d /dev/vdb -p 1 -L Installed -l '\EFI\other\hello.efi'
    order=$(efibootmgr | sed -n 's/^BootOrder: //p')
    efibootmgr -q -o ${order#*,},${order%%,*}
}
efibootmgr | grep -E "BootCurrent|BootOrder|Installed"
efibootmgr -v | grep Installed | grep -o 'HD([^)]*)/File([^)]*)'
"""


def test_a_boot_index_takes_the_short_form_that_an_installer_writes_with_its_disk(boot, fat_disk):
    linux = fat_disk(grub_and_linux(INSTALL), table="gpt")
    other = fat_disk({"EFI/other/hello.efi": image_path("Hello")}, table="gpt")
    first = boot(disks=[linux, other])
    stored = guest_output(first)
    written = (
        r"BootCurrent: 0000\nBootOrder: 0000,.*,(\w+)\nBoot\1\* Installed\n"
        r"HD\(1,GPT,[-0-9a-f]+,0x800,0x[0-9a-f]+\)/File\(\\EFI\\other\\hello.efi\)\n"
    )
    assert re.fullmatch(written, stored)
    first.expect_exit()

    indexed = boot(disks=[linux, Disk(other.path, device="bootindex=0")], variables=first.variables)
    indexed.expect("did not boot: Not Found")
    indexed.expect("Hello from an image")
    indexed.close()

    again = boot(disks=[linux, other], variables=first.variables)
    assert guest_output(again) == stored
    again.expect_exit()


def listed_options(machine):
    return re.findall(r"Variable: (\w+) *\n *Desc +- (.*)", machine.run("bcfg boot dump"))


def test_an_automatic_option_goes_with_its_disk_and_the_users_own_stays(boot, shell, fat_disk):
    session = shell(disks=[fat_disk({"a.efi": image_path("Hello")})])
    session.run("bcfg boot add 9 fs1:\\a.efi Mine")
    disk, kept = "UEFI Non-Block Boot Device", [("Boot0002", "UEFI Shell"), ("Boot0003", "Mine")]
    assert listed_options(session.machine) == [("Boot0000", disk), ("Boot0001", f"{disk} 2"), *kept]
    session.machine.close()

    machine = boot(disks=[session.disk], variables=session.machine.variables)
    machine.enter_shell()
    assert listed_options(machine) == [("Boot0000", disk), *kept]


MEDIA_PATH, FILE_PATH = 4, 4  # the type and subtype of a file path node
END_OF_PATH = bytes.fromhex("7FFF0400")
LOAD_OPTION_ACTIVE = 1


def test_a_preparation_option_that_names_only_its_file_runs_before_the_boot(shell):
    name = "\\EFI\\prep.efi\0".encode("utf-16-le")
    path = struct.pack("<BBH", MEDIA_PATH, FILE_PATH, 4 + len(name)) + name + END_OF_PATH
    option = struct.pack("<IH", LOAD_OPTION_ACTIVE, len(path)) + "Prep\0".encode("utf-16-le") + path
    session = shell({"EFI/prep.efi": Image("Hello")})
    session.run(f"setvar SysPrep0003 -guid {GLOBAL} -nv -bs -rt ={option.hex()}")
    session.run(f"setvar SysPrepOrder -guid {GLOBAL} -nv -bs -rt =0300")
    session.machine.send_line("reset")
    session.machine.expect("Hello from an image []")
    session.machine.enter_shell()


DAMAGED_OPTIONS = [
    "0100",  # shorter than its fixed fields
    "01000000FFFF41000000",  # a path list longer than the variable
    "0100000004004100420043",  # a description without its end
    "010000000800410000000401FF007FFF0400",  # a node that runs past its list
]


def test_damaged_options_are_passed_over(boot, shell):
    session = shell({"a.efi": Image("Hello")})
    good = re.search(r"Target = (\w+)", session.run("bcfg boot add 0 a.efi Good"))[1]
    for number, data in enumerate(DAMAGED_OPTIONS, 0x10):
        session.run(f"setvar Boot{number:04X} -guid {GLOBAL} -nv -bs -rt ={data}")
        assert session.last_error() == 0
    order = "".join(f"{number:02X}00" for number in range(0x10, 0x10 + len(DAMAGED_OPTIONS)))
    session.run(f"setvar BootOrder -guid {GLOBAL} -nv -bs -rt ={order}{int(good, 16):02X}00")
    session.machine.close()

    boot(disks=[session.disk], variables=session.machine.variables).expect("Hello from an image")
