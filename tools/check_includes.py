"""Checks that includes point down only: uefi <- base <- the libraries <- the modules."""

import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
LIBRARIES = ["pei/lib", "network/netlib", "bootmanager/options", "bootmanager/explorer", "shell/support"]

# The stand-in reads the settings database in the PEI phase, so it knows that format.
FORMATS = ["platform/pcd/database"]


def unit_of(path):
    """The library or module that a file belongs to."""
    for folder in LIBRARIES + FORMATS:
        if path.startswith(folder + "/"):
            return folder
    top, second = path.split("/")[:2]
    return f"{top}/{second}" if top in ("pei", "platform", "network") else top


def may_include(unit, other):
    if other in (unit, "uefi"):
        return True
    if unit in ("uefi", "base"):
        return False
    return other == "base" or other in LIBRARIES + FORMATS


def main():
    faults = []
    for tree in ("uefi", "base", "pei", "platform", "network", "bootmanager", "shell", "standin"):
        for file in sorted((ROOT / tree).rglob("*")):
            if file.suffix not in (".h", ".cpp"):
                continue
            path = str(file.relative_to(ROOT))
            for included in re.findall(r'^#include "(.+)"', file.read_text(), re.MULTILINE):
                if "/" not in included or not may_include(unit_of(path), unit_of(included)):
                    faults.append(f"{path}: must not include {included}")
    if faults:
        sys.exit("\n".join(faults))


if __name__ == "__main__":
    main()
