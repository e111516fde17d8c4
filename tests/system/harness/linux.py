"""The firmware as a Linux process, under the sanitizers. It has no PCI, and cannot start an OS."""

from pathlib import Path

from .machine import Machine
from .paths import BUILD


class LinuxMachine(Machine):
    """variables  the file of the variable flash, which the machine changes; None for no such file
    disks      each a path or a FatDisk
    """

    def __init__(self, variables=None, disks=()):
        self.variables = variables
        command = [BUILD / "linux/kestry-linux"]
        command += ["--variables", variables] if variables else []
        for disk in disks:
            command += ["--disk", disk]
        super().__init__(command)

    def _is_idle(self):
        state = Path(f"/proc/{self.process.pid}/stat").read_text().rpartition(")")[2].split()[0]
        return state in "SZ"
