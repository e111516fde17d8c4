"""The least memory in which the shell and the setup screens run, against what they may need."""

from harness import MachineError, QemuMachine, SetupScreen

LARGEST_MIB = 64
SMALLEST_MIB = 8


def runs_in(memory):
    """Whether a machine of that size reaches the shell, then boot maintenance's options."""
    try:
        with QemuMachine(memory=memory) as machine:
            machine.enter_shell(timeout=30)
            SetupScreen.from_shell(machine).walk("Boot Maintenance Manager", "Boot Options")
            return True
    except MachineError:
        return False


def test_the_shell_and_the_setup_screens_fit_in_little_memory():
    assert runs_in(LARGEST_MIB)
    fits, fails = LARGEST_MIB, SMALLEST_MIB - 1
    while fits - fails > 1:
        middle = (fits + fails) // 2
        fits, fails = (middle, fails) if runs_in(middle) else (fits, middle)
    print(f"\nthe shell and the setup screens run in {fits} MiB (at most {LARGEST_MIB} MiB)")
