"""iSCSI targets on a Network, and variable stores whose attempts lead to them.

def test_a_disk(shell, network, fat_disk, new_path):
    Tgt(network, new_path(".sock")).add(fat_disk({"a.txt": "text"}))
    session = shell(variables=store_with(new_path(".rom"), attempt()), **network.machine_options)
"""

import ipaddress
import os
import struct
import subprocess
import time
import uuid
import zlib

from .machine import TIMEOUT
from .network import Network
from .paths import EMPTY_VARIABLES

INITIATOR = "iqn.2026-01.test:guest"
TARGET = "iqn.2026-01.test:disk"
GUEST = "192.168.77.2"
PORT = 3260

ATTEMPT_VENDOR = uuid.UUID("59324945-EC44-4C0D-B1CD-9DB139DF070C")
ORDER_VENDOR = uuid.UUID("4B47D616-A8D6-4552-9D44-CCAD2E0F4CF9")
RECORD_SIZE, INDEX, NAME = 1049, 17, 26
NON_VOLATILE_BOOT_ONLY = 3

OFFSETS = dict(
    mac=38, port=182, mode=184, ip_mode=185, address=186, mask=202, gateway=206, dhcp=222,
    root_path=223, target=224, portal=448, lun=465, timeout=473, isid=476, by_name=501, host=502,
    chap=757, mutual=758, user=759, secret=886, reverse_user=903, reverse_secret=1030, in_use=1048,
)  # fmt: skip
USUAL = dict(
    mac=Network.GUEST_MAC, port=PORT, mode=1, address=GUEST, mask="255.255.255.0", target=TARGET,
    portal=Network.HOST, lun=b"\0\1", timeout=20000, isid=b"\x12\x54\0\0\0", in_use=1,
)  # fmt: skip


def attempt(**changes):
    """The record of an enabled attempt with static addresses, or with the named fields changed."""
    record = bytearray(RECORD_SIZE)
    for name, value in {**USUAL, **changes}.items():
        if name in ("address", "mask", "gateway", "portal"):
            value = ipaddress.ip_address(value).packed
        elif isinstance(value, int):
            value = value.to_bytes(2 if name in ("port", "timeout") else 1, "little")
        elif isinstance(value, str):
            value = value.encode()
        record[OFFSETS[name] : OFFSETS[name] + len(value)] = value
    return record


def in_slot(record, index):
    """The record as slot `index` holds it: its number, its name and an ISID of its own."""
    record = bytearray(record)
    name = f"Attempt {index}"
    record[INDEX] = record[OFFSETS["isid"] + 5] = index
    record[NAME : NAME + len(name)] = name.encode()
    return bytes(record)


def _sealed(data):
    return struct.pack("<I", zlib.crc32(data)) + data


def _variable(name, vendor, data):
    name = f"{name}\0".encode("utf-16-le")
    sizes = struct.pack("<III", NON_VOLATILE_BOOT_ONLY, len(name), len(data))
    return _sealed(sizes + vendor.bytes_le + name + data + bytes(-len(name + data) % 8))


def store_with(path, *attempts, order=None, others=()):
    """Writes a variable flash (standin/runtime/journal.h) with the attempts in slots 1, 2, ...,
    and the `others` as (name, vendor, data)."""
    store = _sealed(b"KVAR" + struct.pack("<Q", 1))
    store += _variable("I_NAME", ATTEMPT_VENDOR, f"{INITIATOR}\0".encode())
    store += _variable("AttemptOrder", ORDER_VENDOR, bytes(order or range(1, len(attempts) + 1)))
    for index, record in enumerate(attempts, 1):
        store += _variable(f"Attempt {index}", ATTEMPT_VENDOR, in_slot(record, index))
    for name, vendor, data in others:
        store += _variable(name, vendor, data)
    path.write_bytes(store.ljust(EMPTY_VARIABLES.stat().st_size, b"\xff"))
    return path


def stored_attempt(path, index):
    """The newest record of a slot."""
    name = f"Attempt {index}\0".encode("utf-16-le")
    return path.read_bytes().rpartition(ATTEMPT_VENDOR.bytes_le + name)[2][:RECORD_SIZE]


def wait_until(happened):
    """Neither target says when it is ready, or what it has done."""
    deadline = time.monotonic() + TIMEOUT
    while not happened():
        assert time.monotonic() < deadline, "the target did not do it in time"
        time.sleep(0.02)


class Tgt:
    """Linux's tgtd, on `port` of every address."""

    def __init__(self, network, control_socket, port=PORT):
        self._network = network
        self._environment = ["env", f"TGT_IPC_SOCKET={control_socket}"]
        self._targets = 0
        portals = f"portal=0.0.0.0:{port},portal=[::]:{port}"
        self.server = network.start(*self._environment, "tgtd", "-f", "--iscsi", portals)
        show = [*network.prefix, *self._environment, "tgtadm", "--mode", "system", "--op", "show"]
        wait_until(lambda: subprocess.run(show, capture_output=True, check=False).returncode == 0)

    def add(self, disk, name=TARGET, **parameters):
        """A target with the disk as LUN 1, open to all, and with login parameters of its own."""
        self._targets += 1
        target = f"--tid={self._targets}"
        self.admin("target", "new", target, "--targetname", name)
        self.admin("logicalunit", "new", target, "--lun=1", "--backing-store", os.fspath(disk))
        self.admin("target", "bind", target, "--initiator-address=ALL")
        for key, value in parameters.items():
            self.admin("target", "update", target, "--name", key, "--value", value)
        return self

    def sessions(self):
        """The numbers of the sessions that are logged in."""
        lines = self.admin("target", "show").splitlines()
        return [int(line.split(":")[1]) for line in lines if "I_T nexus:" in line]

    def admin(self, mode, operation, *options):
        return self._network.run(
            *self._environment, "tgtadm", "--lld=iscsi", "--mode", mode, "--op", operation, *options
        )


def start_istgt(network, folder, disk, account, reverse_account):
    """Serves the disk as LUN 0 of TARGET, to those who pass CHAP. An account is (name, secret)."""
    words = " ".join(f'"{word}"' for word in (*account, *reverse_account))
    (folder / "auth.conf").write_text(f"[AuthGroup1]\nAuth {words}\n")
    (folder / "istgt.conf").write_text(f"""
[Global]
NodeBase "iqn.2026-01.test"
PidFile {folder}/istgt.pid
AuthFile {folder}/auth.conf
MediaDirectory {folder}
[UnitControl]
AuthMethod None
Portal UC1 127.0.0.1:3261
Netmask 127.0.0.1
[PortalGroup1]
Portal DA1 {Network.HOST}:{PORT}
[InitiatorGroup1]
InitiatorName "ALL"
Netmask {Network.HOST}/24
[LogicalUnit1]
TargetName {TARGET}
Mapping PortalGroup1 InitiatorGroup1
AuthMethod CHAP
AuthGroup AuthGroup1
UnitType Disk
LUN0 Storage {os.fspath(disk)} {os.path.getsize(disk) >> 20}MB
""")
    server = network.start("istgt", "-D", "-c", folder / "istgt.conf")
    wait_until(lambda: network.run("ss", "-Hltn", f"sport = {PORT}"))
    return server
