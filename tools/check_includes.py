"""Checks that includes point down only: uefi <- base <- the libraries <- the modules, inside
an image made of parts from each part only to the parts below it, and in the stand-in from its
boards to the rest."""

import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
LIBRARIES = ["pei/lib", "network/netlib", "bootmanager/options", "bootmanager/explorer", "shell/support"]

# The stand-in reads the settings database in the PEI phase, so it knows that format.
FORMATS = ["platform/pcd/database"]

# The stand-in's boards put it together for a machine: the QEMU board into the DXE core, the Linux
# board into a process. They may include the rest of the stand-in, and nothing of it includes them.
BOARDS = "standin/board"

# The trees whose image is made of parts, and the file of that image which gathers them, so may
# include them all: the image.cpp beside the folder's kestry_image(). Other files of that name are
# ordinary code of their part.
IMAGES_OF_PARTS = {"shell": "shell/image.cpp", "bootmanager": "bootmanager/frontpage/image.cpp"}

# The command sets stand side by side on the shared command frame and the shell's core, and so do
# the setup screens on what they share: none includes another.
COMMAND_SETS = [
    "shell/commands/standard/level1",
    "shell/commands/standard/level2",
    "shell/commands/standard/level3",
    "shell/commands/standard/driver1",
    "shell/commands/standard/install1",
    "shell/commands/diagnostic/debug",
    "shell/commands/diagnostic/network",
]
BELOW_COMMAND_SETS = ["shell/commands/frame", "shell/core"]
SCREENS = [
    "bootmanager/bootmenu",
    "bootmanager/devices",
    "bootmanager/frontpage",
    "bootmanager/maintenance",
]

# Each part, and the parts of its own image that it may include. Every part may include the
# libraries, which are below them all.
PARTS = {
    "shell/core": [],
    "shell/commands/frame": ["shell/core"],
    **{folder: BELOW_COMMAND_SETS for folder in COMMAND_SETS},
    # The editors are commands of the debug set: its table lists them, and they speak its messages.
    "shell/commands/diagnostic/editors": BELOW_COMMAND_SETS + ["shell/commands/diagnostic/debug"],
    "bootmanager/screens": [],
    **{folder: ["bootmanager/screens"] for folder in SCREENS},
}


def unit_of(path):
    """The library, module or part of an image that a file belongs to."""
    top, second = path.split("/")[:2]
    if IMAGES_OF_PARTS.get(top) == path:
        return top
    for folder in LIBRARIES + FORMATS + list(PARTS) + [BOARDS]:
        if path.startswith(folder + "/"):
            return folder
    return f"{top}/{second}" if top in ("pei", "platform", "network") else top


def may_include(unit, other):
    if other in (unit, "uefi"):
        return True
    if unit in ("uefi", "base"):
        return False
    if other == "base" or other in LIBRARIES + FORMATS:
        return True
    if unit in IMAGES_OF_PARTS:
        return other.startswith(unit + "/")
    if unit == BOARDS:
        return other == "standin"
    return other in PARTS.get(unit, [])


def main():
    faults = []
    for tree in ("uefi", "base", "pei", "platform", "network", "bootmanager", "shell", "standin"):
        for file in sorted((ROOT / tree).rglob("*")):
            if file.suffix not in (".h", ".cpp"):
                continue
            path = str(file.relative_to(ROOT))
            unit = unit_of(path)
            if unit in IMAGES_OF_PARTS and path != IMAGES_OF_PARTS[unit]:
                faults.append(f"{path}: belongs to no part of {unit} in tools/check_includes.py")
            for included in re.findall(r'^#include "(.+)"', file.read_text(), re.MULTILINE):
                if "/" not in included or not may_include(unit, unit_of(included)):
                    faults.append(f"{path}: must not include {included}")
    if faults:
        sys.exit("\n".join(faults))


if __name__ == "__main__":
    main()
