"""GRUB and Linux as judges. `make guest` prepares them.

    machine = boot(disks=[fat_disk(grub_and_linux("efibootmgr"))])
    assert "BootCurrent" in guest_output(machine)

The script has BusyBox, efibootmgr, dmidecode, efivarfs, and modprobe for guest.KERNEL_MODULES.
"""

import guest

KERNEL_OPTIONS = "console=ttyS0 quiet panic=-1 cryptomgr.notests"


# Each: GRUB, the place of its configuration, the kernel and the initramfs.
OUR_BUILD = (guest.GRUB, "EFI/BOOT/grub.cfg", guest.KERNEL, guest.INITRAMFS)
DEBIANS_OWN = (guest.DEBIAN_GRUB, "EFI/debian/grub.cfg", guest.DEBIAN_KERNEL, guest.DEBIAN_INITRAMFS)


def grub_and_linux(script, grub_commands="", kernel_options="", files=OUR_BUILD):
    """The files of a volume from which GRUB starts Linux, which runs the script and powers off."""
    grub, configuration, kernel, initramfs = files
    return {
        "EFI/BOOT/BOOTX64.EFI": grub,
        configuration: f"{grub_commands}\n"
        f"linux /vmlinuz {KERNEL_OPTIONS} {kernel_options}\ninitrd /initrd\nboot\n",
        "vmlinuz": kernel,
        "initrd": guest.initramfs(script, initramfs),
    }


def guest_output(machine):
    """Waits for the script to end, and returns what it printed."""
    __tracebackhide__ = True
    machine.expect(guest.BEGIN + "\n")
    machine.expect(guest.END)
    return machine.before
