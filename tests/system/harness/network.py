"""A network of the test's own: a namespace with a tap device, Linux's stack, and servers in it.

def test_a_lease(shell, network):
    server = network.dnsmasq()
    session = shell(**network.machine_options)
    session.run("ifconfig -s eth0 dhcp")
    server.expect("DHCPACK")
"""

import contextlib
import functools
import os
import re
import select
import signal
import socket
import struct
import subprocess
import sys
import threading
import time

from .machine import TIMEOUT
from .qemu import Nic

ETH_P_ALL = 3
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
import fcntl, os, socket, struct, sys
made = os.open("/dev/net/tun", os.O_RDWR)
fcntl.ioctl(made, {TUNSETIFF}, struct.pack("16sH", sys.argv[1].encode(), {IFF_TAP | IFF_NO_PI}))
socket.send_fds(socket.socket(fileno=0), [b"."], [made])
"""
ETH_P_8021Q = 0x8100
IPV4_TYPE = b"\x08\x00"  # the EtherType of an IPv4 frame
IP_START = 14  # behind the Ethernet header
IP_CHECKSUM = 10  # where the checksum lies in an IPv4 header
VLAN_ID_MASK = 0xFFF
LARGEST_FRAME, AUXDATA_ROOM = 1 << 16, 256


def mac_bytes(mac):
    """The six bytes of "52:54:00:12:34:56"."""
    return bytes.fromhex(mac.replace(":", ""))


def with_checksum(data, at):
    """`data`, whose 16-bit checksum field at offset `at` holds zeros, with the checksum of IPv4,
    ICMP and IGMP put there: the complement of the ones' complement sum of its words (RFC 1071)."""
    total = sum(struct.unpack(f"!{len(data) // 2}H", data))
    while total > 0xFFFF:
        total = (total & 0xFFFF) + (total >> 16)
    return data[:at] + struct.pack("!H", ~total & 0xFFFF) + data[at + 2 :]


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
            frame, notes, _, address = self._socket.recvmsg(LARGEST_FRAME, AUXDATA_ROOM)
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
        # A set-up that fails gives the caller nothing to close, so it ends here what it had started.
        with contextlib.ExitStack() as owned:
            self._owned = owned
            self._set_up()
            self._owned = owned.pop_all()

    def _set_up(self):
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

    def run(self, *command):
        """Runs a program in the network to its end, and returns what it printed. What it
        complains of goes with the error it ends in, and not to the terminal, so that a trial
        network that a plain user can't have leaves no line there."""
        words = [*self.prefix, *map(str, command)]
        try:
            return subprocess.run(
                words, check=True, capture_output=True, text=True, timeout=TIMEOUT
            ).stdout
        except subprocess.CalledProcessError as error:
            if error.stderr.strip():
                error.add_note(error.stderr.strip())
            raise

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
        # It runs as the namespace's root, which for a plain user is the only user there: it must
        # not hand its temporary files to another, as it would to nobody by default.
        (root / "nginx.conf").write_text(
            "daemon off; master_process off; user root; pid nginx.pid; error_log stderr notice;"
            "events {}"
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
        arguments = [str(int(number)) for number in (family, kind, protocol)]
        made = socket.socket(fileno=self._handed_over(HAND_OVER_A_SOCKET, *arguments))
        made = self._owned.enter_context(made)
        made.settimeout(TIMEOUT)
        return made

    def add_vlan(self, vlan_id, *addresses, tap="tap0"):
        """Gives the host a link on that VLAN of the tap, with these addresses. Linux here has no
        VLANs of its own, so the test carries the frames between the tap and another one."""
        name = f"vlan{vlan_id}"
        self.add_tap(name, *addresses)
        inside = self._handed_over(HAND_OVER_A_TAP, name)
        self._owned.callback(os.close, inside)
        outside = self.socket(socket.AF_PACKET, socket.SOCK_RAW)
        outside.setsockopt(SOL_PACKET, PACKET_AUXDATA, 1)
        outside.bind((tap, ETH_P_ALL))
        tag = struct.pack("!HH", ETH_P_8021Q, vlan_id)
        stopped = threading.Event()

        def carry():
            while not stopped.is_set():
                ready, _, _ = select.select([inside, outside], [], [], 0.1)
                if outside in ready:
                    frame, notes, _, address = outside.recvmsg(LARGEST_FRAME, AUXDATA_ROOM)
                    status, *_, tci, _ = AUXDATA.unpack(notes[0][2])
                    tagged = status & TP_STATUS_VLAN_VALID and tci & VLAN_ID_MASK == vlan_id
                    if tagged and address[2] != socket.PACKET_OUTGOING:
                        os.write(inside, frame)
                if inside in ready:
                    frame = os.read(inside, LARGEST_FRAME)
                    outside.send(frame[:12] + tag + frame[12:])

        carrier = threading.Thread(target=carry, daemon=True)
        carrier.start()
        self._owned.callback(carrier.join)
        self._owned.callback(stopped.set)

    def wire(self, tap="tap0"):
        return Wire(self.socket(socket.AF_PACKET, socket.SOCK_RAW), tap)

    def close(self):
        self._owned.close()

    def _handed_over(self, script, *arguments):
        """The descriptor that a script opened in the network and sent back."""
        ours, theirs = socket.socketpair()
        with ours, theirs:
            command = [*self.prefix, sys.executable, "-c", script, *arguments]
            subprocess.run(command, stdin=theirs, check=True)
            _, (descriptor,), _, _ = socket.recv_fds(ours, 1, 1)
        return descriptor

    def _keep(self, peer):
        self._owned.callback(peer.stop)
        return peer


# What a plain user may lack here, as the reason for skipping the tests that need it.
TUN = "/dev/net/tun"
NO_NAMESPACE = "the network tests need root, or network namespaces that this user may make"
NO_TAP = f"the network tests need root, or a tap device that this user may open ({TUN})"
NO_LOSS = "the loss tests need root: a user namespace refuses their nft rule on the egress hook"


@functools.cache
def unavailable():
    """What a plain user cannot have here: a namespace, a Network (the fixture "network") or its
    losses ("lose"), each with the reason for skipping what needs it. One trial network finds out.
    Root is never asked, so that a root run fails loudly where its network can't be made."""
    if os.geteuid() == 0:
        return {}
    try:
        trial = Network()
    except (AssertionError, OSError):  # the namespace's holder never started, or never said so
        return {"namespace": NO_NAMESPACE, "network": NO_NAMESPACE}
    except subprocess.SubprocessError:
        return {"network": NO_TAP if not os.access(TUN, os.R_OK | os.W_OK) else NO_NAMESPACE}
    with contextlib.closing(trial):
        try:
            trial.lose(0)
        except (subprocess.SubprocessError, OSError):
            return {"lose": NO_LOSS}
    return {}
