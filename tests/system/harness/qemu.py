"""The firmware in QEMU, with the monitor to look at the machine from outside."""

import dataclasses
import json
import os
import socket
import tempfile

import qemu_command

from .machine import TIMEOUT, Machine
from .paths import rom_path


@dataclasses.dataclass
class Disk:
    """A virtio disk with more QEMU options: Disk(path, drive="readonly=on")."""

    path: os.PathLike
    drive: str = ""
    device: str = ""


@dataclasses.dataclass
class Nic:
    """A virtio NIC: Nic("tap,ifname=tap0,script=no", device="mac=52:54:00:00:00:07")."""

    backend: str = "user,restrict=on"
    device: str = ""


class QemuMachine(Machine):
    """rom        a ROM's name in the build, or a Path
    variables  the file of the variable flash, which the machine changes; None for no such flash
    chipset    "q35" or "pc"
    memory     in MiB
    disks      each a path, a FatDisk or a Disk
    nics       each a Nic, or only its back end
    s3         whether the operating system is offered suspend to RAM
    arguments  more words for QEMU's command line
    prefix     words before it, such as those that enter a network namespace
    """

    def __init__(
        self, rom="firmware", variables=None, chipset="q35", memory=256, cpus=1, disks=(), nics=(),
        s3=False, arguments=(), prefix=(),
    ):  # fmt: skip
        self.variables = variables
        rom = rom_path(rom) if isinstance(rom, str) else rom
        command = qemu_command.machine(rom, variables, chipset, memory, cpus, s3)
        for index, disk in enumerate(disks):
            disk = disk if isinstance(disk, Disk) else Disk(disk)
            command += qemu_command.disk(index, disk.path, disk.drive, disk.device)
        for index, nic in enumerate(nics):
            nic = nic if isinstance(nic, Nic) else Nic(nic)
            command += qemu_command.nic(index, nic.backend, nic.device)

        ours, theirs = socket.socketpair()
        with ours, theirs:
            command += ["-chardev", f"socket,id=qmp,fd={theirs.fileno()}"]
            command += ["-mon", "chardev=qmp,mode=control", "-serial", "stdio"]
            super().__init__([*prefix, *command, *arguments], pass_fds=[theirs.fileno()])
            ours.settimeout(TIMEOUT)
            self._replies = ours.makefile("r")
            self._requests = ours.makefile("w")
        self._events = []
        self._greeted = False

    def qmp(self, command, **arguments):
        """Runs a QMP command, such as "system_reset", and returns its result."""
        if not self._greeted:
            self._greeted = True
            self.qmp("qmp_capabilities")
        print(json.dumps({"execute": command, "arguments": arguments}), file=self._requests)
        self._requests.flush()
        while "return" not in (message := self._next_message()):
            if "error" in message:
                raise self._failure(f"{command}: {message['error']['desc']}")
        return message["return"]

    def monitor(self, line):
        """Runs a command of the human monitor, such as "info mtree", and returns its output."""
        return self.qmp("human-monitor-command", **{"command-line": line}).replace("\r", "")

    def expect_event(self, name):
        """Waits for a QMP event, such as "SUSPEND". Those before the first call or qmp() are lost."""
        self.qmp("query-status")
        while name not in self._events:
            self._next_message()
        del self._events[: self._events.index(name) + 1]

    def read_memory(self, address, size):
        with tempfile.NamedTemporaryFile() as dump:
            self.qmp("pmemsave", val=address, size=size, filename=dump.name)
            return dump.read()

    def close(self):
        super().close()
        self._replies.close()
        self._requests.close()

    def _is_idle(self):
        return "HLT=1" in self.monitor("info registers")

    def _next_message(self):
        line = self._replies.readline()
        if not line:
            raise self._failure("QEMU closed its monitor")
        message = json.loads(line)
        if "event" in message:
            self._events.append(message["event"])
        return message
