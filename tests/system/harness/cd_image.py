"""CD images, in the layout that firmware boots from: an El Torito image without emulation."""

import subprocess


def make_iso(path, volume):
    """The FAT volume is the boot image. GRUB looks for its files on the CD, so they are there too."""
    tree = path.with_suffix(".tree")
    tree.mkdir()
    subprocess.run(["mcopy", "-s", "-i", volume, "::", tree], check=True)
    subprocess.run(
        ["xorriso", "-as", "mkisofs", "-quiet", "-R", "-o", path, "-graft-points", "-no-emul-boot",
         "-e", "efi.img", f"efi.img={volume.path}", tree], check=True,
    )  # fmt: skip
    return path
