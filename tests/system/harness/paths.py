"""Where the build leaves what the tests run."""

from pathlib import Path

ROOT = Path(__file__).resolve().parents[3]
BUILD = ROOT / "build"


def image_path(name):
    """The PE32+ file of any image that kestry_image declares."""
    return BUILD / "firmware/images" / f"{name}.efi"


def rom_path(name):
    """The file of any ROM that kestry_rom declares."""
    return BUILD / "firmware/roms" / f"{name}.rom"
