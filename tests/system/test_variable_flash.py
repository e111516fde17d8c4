"""The variable flash when it is damaged, missing or of the wrong size, judged from its file."""

import re

import pytest

VENDOR = "5D4B0A3C-7E21-4C8F-9A6B-0123456789AB"
NAMES = [f"Kept{n}" for n in range(8)]
DAMAGED = "The variable flash was damaged: what it still held is kept."


def stored(machine):
    """The test's variables that the store holds, with their texts."""
    listing = machine.run(f"dmpstore -guid {VENDOR}")
    return dict(re.findall(r"NV\+BS '[^:]+:(\w+)' DataSize = 0x[0-9A-F]+\n .*\*(.*)\*\n", listing))


def set_variable(machine, name):
    machine.run(f"setvar {name} -guid {VENDOR} -nv -bs =S{name}!")
    return machine.run("echo %lasterror%").strip()


def hurt_record(flash):
    """Flips a bit of Kept3's data, and gives the variables that are then left."""
    name = "Kept3\0".encode("utf-16-le")
    flash[flash.index(name) + len(name)] ^= 0x01
    return [name for name in NAMES if name != "Kept3"]


def hurt_header(flash):
    """Flips a bit of the generation in the header of the only bank written."""
    flash[8] ^= 0x01
    return NAMES


@pytest.mark.parametrize("hurt", [hurt_record, hurt_header], ids=["record", "header"])
def test_damage_costs_only_what_it_hit_and_is_reported_until_mended(boot, hurt):
    machine = boot().enter_shell()
    assert all(set_variable(machine, name) == "0x0" for name in NAMES)
    machine.close()
    flash = bytearray(machine.variables.read_bytes())
    left = hurt(flash)
    machine.variables.write_bytes(flash)

    machine = boot(variables=machine.variables)
    machine.expect(DAMAGED)
    machine.enter_shell()
    assert stored(machine) == {name: f"{name}!" for name in left}
    assert set_variable(machine, "Added") == "0x0"
    machine.close()

    machine = boot(variables=machine.variables).enter_shell()
    assert DAMAGED not in machine.text
    assert stored(machine) == {name: f"{name}!" for name in [*left, "Added"]}


@pytest.mark.parametrize(
    "flash, line",
    [
        (256 << 10, "The variable flash has 256 KiB, not 512: settings will not be kept."),
        (None, "There is no variable flash: settings will not be kept."),
    ],
    ids=["half-size", "none"],
)
def test_a_machine_that_cannot_keep_settings_says_so_and_forgets_them_at_power_off(
    boot, new_path, flash, line
):
    variables = None
    if flash:
        variables = new_path(".rom")
        variables.write_bytes(b"\xff" * flash)
    machine = boot(variables=variables)
    machine.expect(line)
    machine.enter_shell()
    assert set_variable(machine, "Lost") == "0x0"
    assert stored(machine) == {"Lost": "Lost!"}
    machine.close()
    assert variables is None or variables.read_bytes() == b"\xff" * flash
