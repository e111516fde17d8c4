"""Where the build leaves what the tests run."""

import shutil
from pathlib import Path

ROOT = Path(__file__).resolve().parents[3]
BUILD = ROOT / "build"
EMPTY_VARIABLES = BUILD / "variables.rom"


def image_path(name):
    """The PE32+ file of any image that kestry_image declares."""
    return BUILD / "firmware/images" / f"{name}.efi"


def empty_variables(path):
    """Copies the build's empty variable store to `path`, for a machine to change, and gives it."""
    return shutil.copyfile(EMPTY_VARIABLES, path)


def rom_path(name):
    """The file of any ROM that kestry_rom declares."""
    return BUILD / "firmware/roms" / f"{name}.rom"
