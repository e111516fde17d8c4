"""What the setup screens store and boot, judged by GRUB and Linux."""

import struct

from harness import SetupScreen, grub_and_linux, guest_output, image_path

BOOT_FILE = "EFI/BOOT/BOOTX64.EFI"
MAINTENANCE = "Boot Maintenance Manager"
COMMIT = "Commit Changes and Exit"
NON_VOLATILE, VOLATILE = 7, 6  # with access at boot and at run time
GLOBALS = "/sys/firmware/efi/efivars/%s-8be4df61-93ca-11d2-aa0d-00e098032b8c"


def front_page(machine):
    """Of a machine that boots the shell."""
    return SetupScreen.from_shell(machine.enter_shell())


def add_boot_option(setup, path, description, data):
    """From the main page of boot maintenance and back, for a file of the first volume."""
    setup.walk("Boot Options", "Add Boot Option", "KESTRY", *path)
    setup.fill("Input the description", description)
    setup.fill("Input Optional Data", data)
    setup.enter(COMMIT)
    setup.expect_title("Boot Options").back()


def test_linux_agrees_with_the_banner_and_finds_what_was_chosen(boot, fat_disk):
    script = "dmidecode -t 4 | grep 'Current Speed'\n" + "".join(
        f"echo $(od -An -tx1 {GLOBALS % name})\n"
        for name in ("PlatformLang", "Timeout", "BootCurrent", "PlatformLangCodes")
    )
    returns = fat_disk({BOOT_FILE: image_path("Hello")}, table="gpt")
    machine = boot(
        disks=[returns, fat_disk(grub_and_linux(script), table="gpt")],
        arguments=["-smbios", "type=1,product=ACME"],
    )
    setup = SetupScreen(machine).expect_title("Front Page")
    banner = "\n".join(setup.rows)
    assert "ACME" in banner and "256 MB RAM" in banner

    setup.enter(MAINTENANCE)
    setup.fill("Auto Boot Time-out", "7")
    setup.save()
    setup.back()
    setup.pick("Select Language", "Français")
    assert "Continuer" in setup.rows
    setup.enter("Boot Manager")
    setup.leave_by("UEFI Misc Device 2")

    speed, *variables = guest_output(machine).splitlines()
    assert f"{int(speed.split()[2]) / 1000:.2f} GHz" in banner
    stored = [(NON_VOLATILE, b"fr-FR\0"), (NON_VOLATILE, b"\7\0"), (VOLATILE, b"\1\0")]
    stored.append((VOLATILE, b"en-US;fr-FR\0"))  # the languages of the texts
    assert variables == [struct.pack("<I", kind).hex(" ") + " " + data.hex(" ") for kind, data in stored]


def test_the_serial_console_outlasts_the_mode_switches_of_a_display(boot):
    machine = boot(arguments=["-device", "VGA"])
    setup = front_page(machine)
    setup.enter("Boot Manager")
    setup.leave_by("UEFI Shell")
    machine.enter_shell().send_line("exit")
    setup.expect_title("Boot Manager").back()
    setup.leave_by("Continue")
    assert machine.enter_shell().run("echo again") == "again\n"


def test_an_added_option_is_stored_exactly_and_boots_once_as_boot_next(boot, fat_disk):
    disk = fat_disk({"EFI/a/x.efi": image_path("Hello"), "EFI/a/notes.txt": ""})
    machine = boot(disks=[disk])
    setup = front_page(machine)
    setup.enter(MAINTENANCE)
    add_boot_option(setup, ["<EFI>", "<a>", "x.efi"], "My loader", "some data")
    setup.pick("Boot Next Value", "My loader")
    setup.save()
    setup.back()
    setup.leave_by("Reset")
    machine.expect("Hello from an image [some data]")

    setup.expect_title("Front Page").enter(MAINTENANCE)
    assert setup.value("Boot Next Value") == "NONE"
    machine.close()

    script = f"efibootmgr | grep BootOrder; od -An -v -tx1 {GLOBALS % 'Boot0002'}"
    disk.add(grub_and_linux(script))
    order, dump = guest_output(boot(disks=[disk], variables=machine.variables)).split("\n", 1)
    assert order == "BootOrder: 0000,0001,0002"

    def text(characters):
        return f"{characters}\0".encode("utf-16le")

    name = text(r"\EFI\a\x.efi")
    path = bytes.fromhex("02010c00 d041030a 00000000 01010600 0001")
    path += struct.pack("<BBH", 4, 4, 4 + len(name)) + name + bytes.fromhex("7fff0400")
    option = struct.pack("<IH", 1, len(path)) + text("My loader") + path + text("some data")
    assert bytes.fromhex(dump) == struct.pack("<I", 7) + option
