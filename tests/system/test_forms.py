"""The form browser on the serial line."""

from harness import Key, SetupScreen, image_path


def test_a_form_is_filled_in_over_the_serial_line(boot, fat_disk):
    machine = boot(disks=[fat_disk({"EFI/BOOT/BOOTX64.EFI": image_path("SampleForm")})])
    setup = SetupScreen(machine).expect_title("Sample")
    first_picture_ends = len(machine.raw)
    assert setup.rows[:3] == ["ACME 2.40 GHz", "Network", "Enabled [ ]"]
    assert setup.help.endswith("a second line of the screen.")

    setup.enter("Enabled")
    setup.pick("Mode", "Manual")
    setup.fill("Port", "3260")
    setup.fill("Name", "kestrel")
    setup.fill("Secret", "hunter2")
    assert setup.value("Port") == "3260"
    setup.enter("More")
    setup.enter("Order")
    setup.press("-")
    setup.press(Key.ENTER)
    setup.save()
    setup.back()
    assert b"\x1b[2J" not in machine.raw[first_picture_ends:], "erasing the screen flickers"
    assert "hunter" not in machine.text

    machine.send(Key.ESC)
    machine.expect("Saved: mode 1, port 3260, name kestrel, order 2 1 3.")
