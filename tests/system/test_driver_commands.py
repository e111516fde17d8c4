"""The driver-model commands, on the machine's own drivers and on the sample driver."""

import re
import struct

import pytest
from harness.status import DEVICE_ERROR, INVALID_PARAMETER, NOT_FOUND


def handle_with(machine, protocol):
    """The number of the first handle that has the protocol."""
    return re.search(r"^([0-9A-F]+): ", machine.run(f"dh -p {protocol}"), re.MULTILINE)[1]


def unwrapped(machine, command):
    """The output as one line, wherever the terminal broke it."""
    return machine.run(command).replace("\n", "")


def status_of(machine, command):
    machine.run(command)
    return int(machine.run("echo %lasterror%"), 16)


@pytest.fixture
def disk(fat_disk):
    return fat_disk({"note.txt": "still here"}, table="gpt")


@pytest.fixture
def machine(boot, disk):
    machine = boot(rom="sample_driver", disks=[disk])
    machine.run("fs0:")
    return machine


@pytest.fixture
def sample(machine):
    """The numbers of the sample driver, of its bus and of the bus's child."""
    driver = handle_with(machine, "DriverDiagnostics2")
    relations = machine.run(f"dh -d {driver}")
    bus = re.search(r"Ctrl\[(\w+)\] +: Sample bus", relations)[1]
    child = re.search(r"Child\[(\w+)\] +: Sample child", relations)[1]
    return driver, bus, child


def test_listings_agree_on_a_bus_and_its_child(machine, sample):
    driver, bus, child = sample
    devices = machine.run("devices")
    assert f"{bus} R - X  0  1   1 Sample bus" in devices
    assert f"{child} D - -  1  0   0 Sample child" in devices
    drivers = machine.run("drivers")
    assert f"{driver} 00000010 B - X  1  1 Sample driver with a name too long  Sample" in drivers
    opens = machine.run(f"openinfo {bus}")
    assert f"Drv[{driver}] Ctrl[{child}] Cnt(01) Child     Image(Sample" in opens

    assert "Result Success" in machine.run(f"reconnect {bus}")
    tree = machine.run("devtree")
    assert re.search(rf"\n Ctrl\[{bus}\] Sample bus\n   Ctrl\[\w+\] Sample child", tree)


def test_a_driver_is_tested_configured_and_unloaded(machine, sample):
    driver, bus, child = sample
    assert f"Drv[{driver}] Ctrl[{bus}] Child[{child}]" in machine.run("drvdiag -c")
    assert f"DrvDiag - ({driver},{bus},00) Result Success." in machine.run("drvdiag -s")
    assert status_of(machine, "drvdiag -m") == NOT_FOUND

    assert f"Driver[{driver}]  Ctrl[{bus}]  Lang[en-US]" in machine.run("drvcfg")
    assert status_of(machine, "drvcfg -v") == DEVICE_ERROR
    assert "Defaults forced.  Action Required is None" in unwrapped(machine, "drvcfg -f 0")
    assert "Options valid" in unwrapped(machine, "drvcfg -v")
    assert status_of(machine, f"drvcfg -s {driver}") == DEVICE_ERROR
    machine.send_line(f"drvcfg -s {driver} {bus}")
    machine.expect("Press [ENTER] to restart controller")
    machine.send("\r")
    assert "Controller restarted" in machine.expect_prompt()

    assert "Greets someone" in machine.run("help greet")
    assert "Greetings, you" in machine.run("greet you")
    for answer in "ny":
        machine.send_line(f"unload {driver}")
        machine.expect("[y/n]?")
        machine.send("x", answer)
        assert ("Result Success" in machine.expect_prompt()) == (answer == "y")
    assert f"Handle - '{driver}' not found" in machine.run(f"dh {driver}")


def test_the_machine_works_after_everything_was_reconnected(machine):
    machine.run("reconnect -r")
    assert "still here" in machine.run("type fs0:\\note.txt")
    assert re.search(r"^ +Ctrl\[\w+\] PciRoot.*/HD\(1,GPT", machine.run("devtree -d"), re.MULTILINE)
    details = unwrapped(machine, "dh -v -d")
    for part in [
        "Vendor ID.....: 1AF4",
        "Partition Type       : GPT",
        "bsize 200",
        "mode 0: Col 80 Row 25",
        "ImageBase.....",
    ]:
        assert part in details


def test_a_form_drivers_packages_go_to_a_file_and_back(machine, disk):
    driver = handle_with(machine, "HIIConfigAccess")
    assert "operation complete" in machine.run(f"drvcfg {driver} -o forms.bin")
    assert f"Handle[{driver}] successfully updated" in machine.run("drvcfg -i forms.bin")
    assert status_of(machine, "drvcfg -i note.txt") == DEVICE_ERROR
    assert status_of(machine, "drvcfg -o nobody.bin") == DEVICE_ERROR

    exported = disk.read("forms.bin")
    assert struct.unpack_from("<I", exported, 16) == (len(exported),)
    assert "nobody.bin" not in disk.names()


def test_connect_says_when_it_connected_nothing(shell):
    session = shell()
    devices = session.run("devices")
    bridge = re.search(r"^ +(\w+) D .* PciRoot\(0x0\)/Pci\(0x1F,0x0\)$", devices, re.MULTILINE)[1]
    session.check([
        (f"connect {bridge}", "Connect No drivers could be connected.\n", DEVICE_ERROR),
        (f"reconnect {bridge}", re.compile(r"Result Success\.\nConnect No drivers"), DEVICE_ERROR),
        ("connect zz", "connect: Handle - 'zz' not found\n", INVALID_PARAMETER),
        ("connect -c 1", "connect: Too many arguments\n", INVALID_PARAMETER),
        ("connect -c", "", 0),
    ])  # fmt: skip
