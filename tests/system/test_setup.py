"""The setup screens, worked by keys over the serial line."""

import re

import pytest

from harness import Image, Key, SetupScreen

MAINTENANCE = "Boot Maintenance Manager"
COMMIT = "Commit Changes and Exit"
BOARDS = pytest.mark.parametrize("board", ["qemu", "linux"])


def with_options(shell, names, board="qemu", files=None):
    """The front page of a machine with these options last in its order."""
    lines = "".join(f'bcfg boot add 999 hello.efi "{name}"\n' for name in names)
    files = {"hello.efi": Image("Hello"), "add.nsh": "@echo -off\n" + lines, **(files or {})}
    session = shell(files, board=board)
    session.run("add.nsh")
    return SetupScreen.from_shell(session.machine), session


def stored_options(setup):
    """Boots the shell, and asks it for the descriptions in the boot order."""
    setup.back_to("Front Page")
    setup.enter("Boot Manager")
    setup.leave_by("UEFI Shell")
    setup.machine.enter_shell()
    return setup.machine.boot_descriptions()


def test_the_front_page_describes_the_machine_and_keeps_a_language(boot):
    machine = boot(arguments=["-smbios", "type=1,product=ACME", "-smbios", "type=4,current-speed=2405"])
    machine.enter_shell()
    setup = SetupScreen.from_shell(machine)
    assert setup.rows[0] == "ACME"
    assert setup.rows[1].endswith(" 2.40 GHz") and setup.rows[2].endswith(" 256 MB RAM")
    assert setup.rows[3:] == [
        "Select Language <English>", "Device Manager", "Boot Manager", MAINTENANCE, "Continue", "Reset",
    ]  # fmt: skip

    setup.pick("Select Language", "Français")
    assert "Continuer" in setup.rows
    setup.leave_by("Reset")
    machine.enter_shell()
    assert "Choisir la Langue <Français>" in SetupScreen.from_shell(machine).rows


def test_the_device_manager_lists_the_setup_forms_and_sorts_the_network_ones_by_adapter(boot):
    machine = boot(nics=["user,restrict=on"] * 2)
    machine.enter_shell()
    setup = SetupScreen.from_shell(machine)
    setup.enter("Device Manager")
    forms = ["Kestry Platform Configuration", "iSCSI Configuration", "RAM Disk Configuration"]
    assert set(forms) <= set(setup.rows)
    setup.enter("RAM Disk Configuration")
    setup.expect_title("RAM Disk HII Main Screen").back()
    setup.expect_title("Device Manager")
    assert setup.rows.count("Network Device List") == 1
    setup.enter("Network Device List")
    adapters = [row for row in setup.rows if row.startswith("MAC:")]
    assert len(set(adapters)) == len(adapters) == 2
    setup.enter(adapters[1])
    assert setup.title == f"Network Device {adapters[1]}"
    assert len(set(setup.rows)) == len(setup.rows)
    setup.enter("IPv4")
    assert setup.title == "IPv4 Network Configuration"


@BOARDS
def test_the_boot_manager_boots_what_it_shows_though_the_order_has_changed(shell, board):
    setup, session = with_options(shell, ["Hello"], board, {"EFI/BOOT/BOOTX64.EFI": "text"})
    setup.enter("Boot Manager")
    setup.leave_by("UEFI Shell")
    setup.machine.enter_shell()
    setup.machine.run("bcfg boot mv 2 0")
    setup.machine.send_line("exit")

    setup.expect_title("Boot Manager").leave_by("Hello")
    setup.machine.expect("Hello from an image")
    setup.expect_title("Boot Manager").leave_by("UEFI Non-Block")
    setup.machine.expect("The boot option names no bootable image.\n")
    setup.machine.expect("Press any key to continue...")
    setup.machine.send(" ")
    setup.expect_title("Boot Manager")


@BOARDS
def test_an_option_is_added_from_a_file_while_another_edit_waits(shell, board):
    setup, _ = with_options(shell, ["Other"], board, {"EFI/a/x.efi": Image("Hello")})
    setup.enter(MAINTENANCE)
    setup.pick("Boot Next Value", "Other")
    setup.walk("Boot Options", "Add Boot Option", "", "<EFI>", "<a>", "x.efi")
    setup.fill("Input the description", "My loader")
    setup.fill("Input Optional Data", "quiet")
    setup.enter(COMMIT)
    setup.expect_title("Boot Options").back()
    assert setup.value("Boot Next Value") == "Other"

    setup.pick("Boot Next Value", "My loader")
    setup.save()
    setup.back_to("Front Page")
    setup.leave_by("Continue")
    setup.machine.expect("Hello from an image [quiet]")
    setup.expect_title("Front Page")
    assert stored_options(setup)[-2:] == ["Other", "My loader"]


@BOARDS
def test_only_committed_deletions_are_made_and_only_once(shell, board):
    setup, _ = with_options(shell, "ABCDE", board)
    setup.walk(MAINTENANCE, "Boot Options", "Delete Boot Option", "A [")
    setup.back()
    setup.walk("Discard the changes", "Delete Boot Option", COMMIT)
    setup.walk("Delete Boot Option", "B [", "C [")
    setup.save()
    setup.walk("E [", "Discard Changes and Exit", "Go Back")
    setup.fill("Auto Boot Time-out", "7")
    setup.save()
    assert stored_options(setup)[2:] == ["A", "D", "E"]


def test_order_time_out_and_terminal_hold_after_a_reset(shell):
    setup, _ = with_options(shell, ["First", "Second"])
    setup.walk(MAINTENANCE, "Boot Options", "Change Boot Order", "Change the order")
    setup.select("Second")
    setup.press("+")
    setup.press(Key.ENTER)
    setup.walk(COMMIT, "Go Back", "Console Options", "Serial Ports", "Acpi")
    assert setup.value("Set COM Terminal Type") == "VT_UTF8"
    setup.pick("Set COM Baud Rate", "9600")
    setup.walk(COMMIT, COMMIT, "Go Back")
    setup.fill("Auto Boot Time-out", "60")
    setup.save()
    setup.back_to("Front Page")
    setup.leave_by("Reset")

    setup.machine.expect("Booting in 60 s")
    setup.machine.send(Key.F2)
    setup.expect_title("Front Page").enter(MAINTENANCE)
    assert setup.value("Auto Boot Time-out") == "60"
    setup.walk("Console Options", "Serial Ports", "Acpi")
    assert setup.value("Set COM Baud Rate") == "9600"
    assert stored_options(setup)[2:] == ["Second", "First"]


@BOARDS
def test_options_beyond_the_hundredth_survive_every_page(shell, board):
    names = [f"N{number}" for number in range(120)]
    setup, _ = with_options(shell, names, board)
    setup.walk(MAINTENANCE, "Boot Options", "Change Boot Order", "Change the order")
    setup.select("N1")
    setup.press("+")
    setup.press(Key.ENTER)
    setup.walk(COMMIT, "Delete Boot Option", "N2 [")
    setup.save()
    assert stored_options(setup)[2:] == ["N1", "N0", *names[3:]]


def test_a_file_boots_from_the_explorer_which_stays_open(shell):
    files = {"EFI/a/x.efi": Image("Hello"), "EFI/a/y.efi": "text"}
    setup, _ = with_options(shell, [], files=files)
    setup.walk(MAINTENANCE, "Boot From File", "", "<EFI>", "<a>")
    setup.leave_by("x.efi")
    setup.machine.expect("Hello from an image")
    setup.expect_title("File Explorer").leave_by("y.efi")
    setup.machine.expect("The boot option names no bootable image.\n")
    setup.machine.expect("Press any key to continue...")
    assert "\nPress any key" in setup.machine.expect_screen("Press any key to continue...")
    setup.machine.send(" ")
    assert "x.efi" in setup.expect_title("File Explorer").rows


def test_a_file_is_made_in_a_folder_behind_300_entries(shell):
    files = {f"file{number}.efi": "" for number in range(300)} | {"z/last.efi": ""}
    setup, session = with_options(shell, [], "linux", files)
    setup.walk(MAINTENANCE, "Boot From File", "", "<z>", "***NEW FILE***")
    setup.fill("File Name", "twenty-character.efi")
    setup.enter("Create File and Exit")
    setup.expect_title(MAINTENANCE)
    assert session.disk.read("z/twenty-character.efi") == b""


def test_two_hundred_directory_changes_behind_300_entries_leave_a_clean_disk(shell):
    files = {f"d{number:03}": None for number in range(300)}
    setup, session = with_options(shell, [], files=files)
    setup.walk(MAINTENANCE, "Boot From File", "")
    for _ in range(100):
        setup.press(Key.END)
        setup.press(Key.UP)
        setup.enter("<d299>")
        setup.enter("<..>")
    setup.press(Key.END)
    setup.press(Key.UP)
    setup.walk("<d299>", "***NEW FILE***")
    setup.fill("File Name", "twenty-character.efi")
    setup.enter("Create File and Exit")
    setup.expect_title(MAINTENANCE)
    assert "d299/twenty-character.efi" in session.disk.names()
    assert b"twenty-character.efi" in session.disk.mtools("mdir", "::/d299")
    session.disk.check()


def test_the_reordered_option_named_as_boot_next_boots_once(shell):
    session = shell({"hello.efi": Image("Hello")})
    for line in ("bcfg boot add 9 hello.efi First", "bcfg boot add 9 hello.efi Second"):
        session.run(line)
    session.run('bcfg boot -opt 2 ^"first^"')
    setup = SetupScreen.from_shell(session.machine)
    setup.walk(MAINTENANCE, "Boot Options", "Change Boot Order", "Change the order")
    setup.select("Second")
    for _ in range(3):
        setup.press("+")
    setup.press(Key.ENTER)
    setup.walk(COMMIT, "Go Back")
    setup.pick("Boot Next Value", "First")
    setup.save()
    setup.back_to("Front Page")
    setup.leave_by("Reset")
    setup.machine.expect("Hello from an image [first]")

    setup.expect_title("Front Page").enter(MAINTENANCE)
    assert setup.value("Boot Next Value") == "NONE"
    assert stored_options(setup) == ["Second", "UEFI Non-Block Boot Device", "UEFI Shell", "First"]


def test_a_driver_option_is_added_from_a_file_and_loaded_at_the_next_start(shell):
    session = shell({"driver.efi": Image("SampleDriver")})
    setup = SetupScreen.from_shell(session.machine)
    setup.walk(MAINTENANCE, "Driver Options", "Add Driver Option", "Add Driver From File", "")
    setup.enter("driver.efi")
    setup.fill("Input the description", "My driver")
    setup.enter(COMMIT)
    setup.expect_title("Driver Options")
    setup.back_to("Front Page")
    setup.leave_by("Reset")
    shell_again = session.machine.enter_shell()
    assert shell_again.run("greet you") == "Greetings, you\n"
    assert re.search(r"Driver0000 *\n *Desc +- My driver", shell_again.run("bcfg driver dump"))


def test_a_text_mode_is_offered_and_kept_for_this_run_only(shell):
    session = shell()
    setup = SetupScreen.from_shell(session.machine)
    setup.walk(MAINTENANCE, "Console Options", "Text Mode")
    assert setup.value("Set Console Output Mode") == "80 x 25"
    setup.pick("Set Console Output Mode", "100 x 31")
    setup.walk(COMMIT, "Text Mode")
    assert setup.value("Set Console Output Mode") == "100 x 31"
    setup.back_to("Front Page")
    setup.leave_by("Reset")

    session.machine.enter_shell()
    setup = SetupScreen.from_shell(session.machine)
    setup.walk(MAINTENANCE, "Console Options", "Text Mode")
    assert setup.value("Set Console Output Mode") == "80 x 25"
