"""A network of the test's own: a namespace with a tap device, Linux's stack, and servers in it.

def test_a_lease(shell, network):
    server = network.dnsmasq()
    session = shell(**network.machine_options)
    session.run("ifconfig -s eth0 dhcp")
    server.expect("DHCPACK")
"""

import contextlib
import os
import re
import signal
import socket
import struct
import subprocess
import sys
import threading
import time

from .machine import TIMEOUT
from .qemu import Nic

ETH_P_ALL, ETH_P_8021Q, VLAN_ID = 3, 0x8100, 0xFFF
SO_RCVBUFFORCE = 33
SOL_PACKET, PACKET_AUXDATA, TP_STATUS_VLAN_VALID = 263, 8, 0x10
AUXDATA = struct.Struct("=IIIHHHH")

HAND_OVER_A_SOCKET = """
import socket, sys
made = socket.socket(*map(int, sys.argv[1:]))
socket.send_fds(socket.socket(fileno=0), [b"."], [made.fileno()])
"""

TUNSETIFF, IFF_TAP, IFF_NO_PI = 0x400454CA, 0x0002, 0x1000
HAND_OVER_A_TAP = f"""
import fcntl, socket, struct, sys
tap = open("/dev/net/tun", "r+b", buffering=0)
fcntl.ioctl(tap, {TUNSETIFF}, struct.pack("16sH", sys.argv[1].encode(), {IFF_TAP | IFF_NO_PI}))
socket.send_fds(socket.socket(fileno=0), [b"."], [tap.fileno()])
"""


class Peer:
    """A program that runs in the network until the test ends. `log` is all that it has printed."""

    def __init__(self, command):
        self.log = ""
        self._consumed = 0
        self._ended = False
        self._changed = threading.Condition()
        self.process = subprocess.Popen(
            command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
            text=True, errors="replace", start_new_session=True,
        )  # fmt: skip
        threading.Thread(target=self._listen, daemon=True).start()

    def expect(self, pattern, timeout=TIMEOUT):
        """Waits for a regular expression in the log after the previous match, and returns it."""
        __tracebackhide__ = True

        def search():
            return re.compile(pattern).search(self.log, self._consumed)

        with self._changed:
            self._changed.wait_for(lambda: search() or self._ended, timeout)
            match = search()
        assert match, f"no {pattern!r} in:\n{self.log}"
        self._consumed = match.end()
        return match

    def stop(self):
        if self.process.returncode is None:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()

    def _listen(self):
        with self.process.stdout as output:
            for line in output:
                with self._changed:
                    self.log += line
                    self._changed.notify_all()
        with self._changed:
            self._ended = True
            self._changed.notify_all()


class Wire:
    """Whole frames to and from the guest, beside Linux's own. It sees what comes after it is made."""

    def __init__(self, packet_socket, tap):
        self._socket = packet_socket
        with contextlib.suppress(PermissionError):
            self._socket.setsockopt(socket.SOL_SOCKET, SO_RCVBUFFORCE, 16 << 20)
        self._socket.setsockopt(SOL_PACKET, PACKET_AUXDATA, 1)
        self._socket.bind((tap, ETH_P_ALL))

    def send(self, frame):
        self._socket.send(frame)

    def expect(self, wanted=bool, timeout=TIMEOUT):
        """The guest's next frame for which `wanted(frame)` holds, with its VLAN tag in place."""
        deadline = time.monotonic() + timeout
        while True:
            self._socket.settimeout(max(deadline - time.monotonic(), 0.001))
            frame, notes, _, address = self._socket.recvmsg(1 << 16, 256)
            status, *_, tag, _ = AUXDATA.unpack(notes[0][2])
            if status & TP_STATUS_VLAN_VALID:
                frame = frame[:12] + struct.pack("!HH", ETH_P_8021Q, tag) + frame[12:]
            if address[2] != socket.PACKET_OUTGOING and wanted(frame):
                return frame


class Network:
    """The host is HOST/24 and HOST6/64 on tap0. Nothing leads out of the namespace."""

    HOST, HOST6, HOST_MAC = "192.168.77.1", "fd77::1", "02:00:00:00:77:01"
    GUEST_MAC = "52:54:00:12:34:56"
    LEASES = "192.168.77.100,192.168.77.199"

    def __init__(self):
        self._owned = contextlib.ExitStack()
        as_root = os.geteuid() == 0
        unshare = ["unshare", "--net"] + ([] if as_root else ["--map-root-user"])
        holder = self._keep(Peer([*unshare, "sh", "-c", "echo ready; exec sleep infinity"]))
        holder.expect("ready")
        self.prefix = ["nsenter", "--net", f"--target={holder.process.pid}"]
        self.prefix += [] if as_root else ["--user", "--preserve-credentials"]
        self.run("ip", "link", "set", "lo", "up")
        self.nic = self.add_tap("tap0", f"{self.HOST}/24", f"{self.HOST6}/64")

    @property
    def machine_options(self):
        """For `boot` and `shell`: a machine whose one NIC is on tap0."""
        return {"nics": [self.nic], "prefix": self.prefix}

    def add_tap(self, name, *addresses):
        """Another link, with the host's addresses on it. Returns the Nic for its other end."""
        self.run("ip", "tuntap", "add", name, "mode", "tap")
        self.run("sh", "-c", f"echo 0 >/proc/sys/net/ipv6/conf/{name}/accept_dad")
        self.run("ip", "link", "set", name, "address", self.HOST_MAC, "txqueuelen", "10000", "up")
        for address in addresses:
            self.run("ip", "address", "add", address, "dev", name)
        return Nic(f"tap,ifname={name},script=no,downscript=no")

    def add_vlan(self, tag, *addresses):
        """Another link, with the host's addresses on it, that the guest reaches through tap0 with
        VLAN tag `tag`. Linux here has no VLANs of its own, so a relay takes the tag off and on."""
        name = f"tap0v{tag}"
        self.add_tap(name, *addresses)
        link = self._open_tap(name)
        trunk = self.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(ETH_P_ALL))
        trunk.setsockopt(SOL_PACKET, PACKET_AUXDATA, 1)
        trunk.bind(("tap0", ETH_P_ALL))
        trunk.settimeout(None)

        # A closed file ends them with ValueError, before its number can be another's.
        def untag():
            with contextlib.suppress(OSError, ValueError):
                while True:
                    frame, notes, _, address = trunk.recvmsg(1 << 16, 256)
                    status, *_, found, _ = AUXDATA.unpack(notes[0][2])
                    tagged = status & TP_STATUS_VLAN_VALID and found & VLAN_ID == tag
                    if tagged and address[2] != socket.PACKET_OUTGOING:
                        os.write(link.fileno(), frame)

        def tag_again():
            with contextlib.suppress(OSError, ValueError):
                while frame := os.read(link.fileno(), 1 << 16):
                    trunk.send(frame[:12] + struct.pack("!HH", ETH_P_8021Q, tag) + frame[12:])

        for relay in (untag, tag_again):
            threading.Thread(target=relay, daemon=True).start()

    def run(self, *command):
        """Runs a program in the network to its end, and returns what it printed."""
        words = [*self.prefix, *map(str, command)]
        return subprocess.run(
            words, check=True, stdout=subprocess.PIPE, text=True, timeout=TIMEOUT
        ).stdout

    def start(self, *command):
        """Starts a server, which must stay in the foreground, and returns its Peer."""
        return self._keep(Peer([*self.prefix, *map(str, command)]))

    def dnsmasq(self, *options, leases=LEASES):
        """DHCP and DNS on every link, ready to answer. `leases` may be None."""
        server = self.start(
            "dnsmasq", "--no-daemon", "--conf-file=/dev/null", "--no-resolv", "--no-hosts",
            "--no-ping", "--leasefile-ro", "--dhcp-authoritative", "--log-dhcp", "--log-queries",
            *([f"--dhcp-range={leases}"] if leases else []), *options,
        )  # fmt: skip
        server.expect("started, version")
        return server

    def nginx(self, root, directives=""):
        """Serves a folder on port 80 over both IP versions, ready to answer. Its log has a line
        for each request: "> seconds method path status agent range tag"."""
        logged = "$request_time $request_method $uri $status $http_user_agent"
        kinds = ("client_body", "proxy", "fastcgi", "uwsgi", "scgi")
        temporary = " ".join(f"{kind}_temp_path .nginx;" for kind in kinds)
        (root / "nginx.conf").write_text(
            "daemon off; master_process off; pid nginx.pid; error_log stderr notice; events {}"
            f"http {{ {temporary} sendfile on;"
            f"log_format short escape=none '> {logged} $http_range $http_if_match';"
            "access_log /dev/stdout short;"
            f"server {{ listen [::]:80 ipv6only=off; root .; {directives} }} }}"
        )
        server = self.start("nginx", "-e", "stderr", "-p", root, "-c", "nginx.conf")
        server.expect("getrlimit")
        return server

    def lose(self, percent, tap="tap0"):
        """From now on, that share of the frames is lost in each direction."""
        chosen = f"numgen random mod 100 < {percent}"
        self.run("ip", "link", "set", tap, "gso_max_segs", 1)
        # Linux would learn of a frame dropped on its way out, so that one is sent astray instead.
        rules = {"ingress": "drop", "egress": "ether daddr set 02:00:00:00:00:00"}
        self.run("nft", "add table netdev loss")
        for hook, fate in rules.items():
            chain = f"netdev loss {hook}_{tap}"
            self.run("nft", f"add chain {chain} {{ type filter hook {hook} device {tap} priority 0; }}")
            self.run("nft", f"add rule {chain} {chosen} {fate}")

    def socket(self, family=socket.AF_INET, kind=socket.SOCK_STREAM, protocol=0):
        """A socket in the network, for a peer that the test plays itself."""
        ours, theirs = socket.socketpair()
        with ours, theirs:
            arguments = [str(int(number)) for number in (family, kind, protocol)]
            command = [*self.prefix, sys.executable, "-c", HAND_OVER_A_SOCKET, *arguments]
            subprocess.run(command, stdin=theirs, check=True)
            _, (descriptor,), _, _ = socket.recv_fds(ours, 1, 1)
        made = self._owned.enter_context(socket.socket(fileno=descriptor))
        made.settimeout(TIMEOUT)
        return made

    def _open_tap(self, name):
        ours, theirs = socket.socketpair()
        with ours, theirs:
            command = [*self.prefix, sys.executable, "-c", HAND_OVER_A_TAP, name]
            subprocess.run(command, stdin=theirs, check=True)
            _, (descriptor,), _, _ = socket.recv_fds(ours, 1, 1)
        return self._owned.enter_context(open(descriptor, "r+b", buffering=0))

    def wire(self, tap="tap0"):
        return Wire(self.socket(socket.AF_PACKET, socket.SOCK_RAW), tap)

    def close(self):
        self._owned.close()

    def _keep(self, peer):
        self._owned.callback(peer.stop)
        return peer
