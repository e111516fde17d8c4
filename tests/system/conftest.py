"""The fixtures of the system tests.

def test_a_script_leaves_its_output(boot, fat_disk):
    disk = fat_disk({"hello.nsh": "echo hello >a out.txt"})
    machine = boot(disks=[disk])
    machine.run("fs0:")
    machine.run("hello")
    assert disk.read("out.txt") == b"hello\\r\\n"
"""

import contextlib
import itertools
import shutil

import pytest

from harness import FatDisk, Image, LinuxMachine, Network, QemuMachine, Shell, image_path
from harness.network import unavailable
from harness.paths import empty_variables

BOARDS = {"qemu": QemuMachine, "linux": LinuxMachine}


@pytest.fixture
def new_path(tmp_path):
    """Gives a new file name with the given suffix. The files, often large, go with the test."""
    numbers = itertools.count()
    folder = tmp_path / "machine-files"
    folder.mkdir()
    yield lambda suffix: folder / f"{next(numbers)}{suffix}"
    shutil.rmtree(folder)


@pytest.fixture
def fat_disk(new_path):
    """Makes a disk from files (see FatDisk.add) and the options of FatDisk."""

    def make(files=None, **options):
        disk = FatDisk(new_path(".img"), **options)
        disk.add(files or {})
        return disk

    return make


def pytest_runtest_setup(item):
    # Skipped here, and not in a fixture, so that the summary gives each reason on one line.
    if "network" not in item.fixturenames:
        return
    for fixture, reason in unavailable().items():
        if fixture in item.fixturenames:
            pytest.skip(reason)


@pytest.fixture
def network():
    """A Network: boot(**network.machine_options) puts a machine on it."""
    with contextlib.closing(Network()) as made:
        yield made


@pytest.fixture
def lose(network):
    """network.lose, for the tests that need frames lost, which a plain user may not have."""
    return network.lose


@pytest.fixture
def boot(new_path):
    """Starts a machine with the options of its board (see BOARDS), and stops it when the test ends.

    Each gets an empty variable store. For a power cycle, close() one machine and give the next
    `variables=machine.variables`.
    """
    with contextlib.ExitStack() as machines:

        def start(board="qemu", **options):
            if "variables" not in options:
                options["variables"] = empty_variables(new_path(".rom"))
            return machines.enter_context(BOARDS[board](**options))

        yield start


@pytest.fixture
def shell(boot, fat_disk):
    """Starts a machine whose first disk holds `files`, and gives its Shell, at FS0:\\."""

    def start(files=None, board="qemu", disks=(), **options):
        contents = {
            name: image_path(content.name) if isinstance(content, Image) else content
            for name, content in (files or {}).items()
        }
        disk = fat_disk(contents)
        return Shell(boot(board, disks=[disk, *disks], **options), disk)

    return start


@pytest.fixture
def script(shell):
    """Runs a script, with echo off, in a new shell, and gives what it prints."""

    def run(text, files=None, arguments="", **options):
        session = shell({"test.nsh": f"@echo -off\n{text}", **(files or {})}, **options)
        return session.run(f"test.nsh {arguments}")

    return run
