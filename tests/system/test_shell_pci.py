"""The pci command, judged by QEMU's own list and by lspci."""

import re
import subprocess

from harness.status import INVALID_PARAMETER, NOT_FOUND

EXPRESS = ["-device", "pcie-root-port,id=slot5,chassis=1,addr=5", "-device", "e1000e,bus=slot5,romfile="]


def functions_of(devices):
    for device in devices:
        ids = device["id"]
        yield device["bus"], device["slot"], device["function"], ids["vendor"], ids["device"]
        yield from functions_of(device.get("pci_bridge", {}).get("devices", []))


def test_the_list_is_qemus(shell):
    session = shell(arguments=EXPRESS)
    listing = session.run("pci")
    rows = re.findall(r"00   (\w+)   (\w+)    (\w+) ==> .*\n +Vendor (\w+) Device (\w+)", listing)
    wanted = sorted(functions_of(session.machine.qmp("query-pci")[0]["devices"]))
    assert [tuple(int(number, 16) for number in row) for row in rows] == wanted
    assert "Network Controller - Ethernet" in listing and "UNDEFINED" not in listing

    session.check([
        ("pci 0", re.compile("Too few"), INVALID_PARAMETER),
        ("pci 0 20", re.compile("Invalid argument - '20'"), INVALID_PARAMETER),
        ("pci 0 g", re.compile("Must be hexadecimal"), INVALID_PARAMETER),
        ("pci 0 0 -s", re.compile("Missing argument"), INVALID_PARAMETER),
        ("pci 0 0 -s 1", re.compile("segment 1, bus 0"), NOT_FOUND),
    ])  # fmt: skip


def test_explanations_agree_with_lspci(shell, tmp_path):
    session = shell(arguments=EXPRESS)

    def explain(address):
        ours = session.run(f"pci {address} -i")
        rows = re.findall(r"^  00000(\w{3}): (.{47})", ours, re.MULTILINE)
        dump = tmp_path / "dump"
        dump.write_text("00:00.0 x\n" + "".join(f"{at}: {row.replace('-', ' ')}\n" for at, row in rows))
        command = ["lspci", "-vvv", "-F", dump]
        return ours, subprocess.run(command, check=True, capture_output=True, text=True).stdout

    ours, theirs = explain("0 5")
    assert "[100 v2] Advanced Error" in theirs and "[148 v1] Access Control" in theirs
    assert re.search(r"(?s)Advanced Error Reporting.*?\n    00000100:.*  ACS\n.*?\n    00000148:", ours)
    speed, width = re.search(r"LnkCap:.*Speed (\d+)GT/s, Width (x\d+)", theirs).groups()
    assert re.search(rf"Maximum Link Speed\(3:0\): +{speed}\.0 GT/s\n.*\(9:4\): +{width}\n", ours)
    assert "Root Port of PCI Express Root Complex" in ours
    present = re.search(r"SltSta:.*PresDet([+-])", theirs)[1] == "+"
    assert re.search(r"State\(6\): +" + ("Card Present in slot" if present else "Slot Empty"), ours)

    ours, theirs = explain("1 0")
    serial = re.search(r"\[140 v1\] Device Serial Number (\S+)", theirs)[1].replace("-", "")
    assert re.search(f"SerialNumber +{serial.upper()}\n    00000140:", ours)
    assert "Presence Detect State" not in ours
    assert "Advanced Error" not in session.run("pci 1 0 -i -ec 3")
