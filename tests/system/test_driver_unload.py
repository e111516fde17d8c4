"""Drivers that can be unloaded come and go many times, and leave nothing behind."""

import re

import pytest
from harness import Image, Nic

ROUNDS = 100
SETTLING_ROUNDS = 3
POOL_TYPES = ("BS_Code", "BS_Data", "RT_Code", "RT_Data")


def image_handles(session, name):
    """The handles of the image, built in or loaded from a file."""
    pattern = rf"^(\w+): .*LoadedImage\((?:{name}|\\{name}\.efi)\)"
    return re.findall(pattern, session.run("dh"), re.MULTILINE)


def footprint(session):
    """The pages the firmware holds, and how many handles there are."""
    pages = session.run("memmap")
    held = sum(
        int(re.search(rf"^  {kind} *: *([\d,]+) Pages", pages, re.MULTILINE)[1].replace(",", ""))
        for kind in POOL_TYPES
    )
    return held, len(re.findall(r"^\w+: ", session.run("dh"), re.MULTILINE))


@pytest.mark.parametrize("name", [
    "Ip4Driver", "VlanConfigDriver", "HttpBootDriver", "IscsiDriver", "RamDiskDriver",
    "PlatformConfigDriver",
])  # fmt: skip
def test_a_driver_comes_and_goes_without_growing(shell, name):
    session = shell({f"{name}.efi": Image(name)}, nics=[Nic()])
    nic = re.search(r"^(\w+): .*SimpleNetwork DevicePath", session.run("dh"), re.MULTILINE)[1]
    (built_in,) = image_handles(session, name)
    session.check([(f"unload -n {built_in}", ..., 0)])

    for round in range(ROUNDS):
        if round == SETTLING_ROUNDS:
            before = footprint(session)
        session.check([(rf"load fs0:\{name}.efi", re.compile("- Success"), 0)])
        (loaded,) = image_handles(session, name)
        session.check([("connect -r", ..., 0), (f"disconnect {nic}", ..., 0)])
        session.check([(f"unload -n {loaded}", ..., 0)])
    assert footprint(session) == before
