"""GRUB and Linux as judges. `make guest` prepares them.

    machine = boot(disks=[fat_disk(grub_and_linux("efibootmgr"))])
    assert "BootCurrent" in guest_output(machine)

The script has BusyBox, efibootmgr, dmidecode, efivarfs, and modprobe for guest.KERNEL_MODULES.
"""

import guest

KERNEL_OPTIONS = "console=ttyS0 quiet panic=-1 cryptomgr.notests"


def grub_and_linux(script, grub_commands="", kernel_options=""):
    """The files of a volume from which GRUB starts Linux, which runs the script and powers off."""
    return {
        "EFI/BOOT/BOOTX64.EFI": guest.GRUB,
        "EFI/BOOT/grub.cfg": f"{grub_commands}\n"
        f"linux /vmlinuz {KERNEL_OPTIONS} {kernel_options}\ninitrd /initrd\nboot\n",
        "vmlinuz": guest.KERNEL,
        "initrd": guest.initramfs(script),
    }


def linux_stub(script):
    """The files of a volume from which the shell starts Debian's generic kernel through its EFI
    stub, with `STUB_COMMAND`. Its modules don't match the initramfs, which has those of the other."""
    return {"vmlinuz": guest.DEBIAN_KERNEL, "initrd": guest.initramfs(script)}


STUB_COMMAND = f"fs0:\\vmlinuz {KERNEL_OPTIONS} initrd=\\initrd"


def guest_output(machine):
    """Waits for the script to end, and returns what it printed."""
    __tracebackhide__ = True
    machine.expect(guest.BEGIN + "\n")
    machine.expect(guest.END)
    return machine.before
