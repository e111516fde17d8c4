"""dnsmasq as the server of an HTTP boot, and a machine that tries one.

network.nginx(folder)
offer_boot_file(network, "http://192.168.77.1/a.efi")
machine = boot_over_http(boot(**network.machine_options))
"""

import contextlib
import socket
import struct
import threading

from .network import IP_CHECKSUM, IP_START, IPV4_TYPE, mac_bytes, with_checksum

STATION, STATION6 = "192.168.77.50", "fd77::50"
PROXY, PROXY_MAC = "192.168.77.2", "02:00:00:00:77:02"
DHCP_COOKIE, DISCOVER = b"\x63\x82\x53\x63", b"\x35\x01\x01"
BOOTP_START = IP_START + 20 + 8


def offer_boot_file(network, uri, *options):
    """Starts dnsmasq for a boot over IPv4."""
    boot_file = ["--dhcp-option=60,HTTPClient", f"--dhcp-boot={uri}"] if uri else []
    return network.dnsmasq(*boot_file, *options, leases=f"{STATION},{STATION},255.255.255.0")


def offer_boot_file6(network, uri, *options):
    """The same over IPv6. The "xx" fills the place of the enterprise number."""
    boot_file = [f"--dhcp-option=option6:59,{uri}", "--dhcp-option=option6:16,xx,HTTPClient"]
    return network.dnsmasq("--enable-ra", *boot_file, *options, leases=f"{STATION6},{STATION6},64")


def offer_boot_file_by_proxy(network, uri):
    """Answers each DHCPDISCOVER with an offer of no address that names the boot file, as a proxy
    server does beside the one that leases addresses."""
    wire = network.wire()

    def answer(discover):
        bootp = discover[BOOTP_START:]
        options = {53: b"\x02", 54: socket.inet_aton(PROXY), 60: b"HTTPClient", 67: uri.encode()}
        offer = struct.pack("!BBBB4s2xH", 2, 1, 6, 0, bootp[4:8], 0x8000) + bytes(16)
        offer += bootp[28:44] + bytes(64 + 128) + DHCP_COOKIE
        offer += b"".join(bytes([code, len(value)]) + value for code, value in options.items())
        offer += b"\xff"
        udp = struct.pack("!HHHH", 67, 68, 8 + len(offer), 0) + offer
        ip = struct.pack(
            "!BBHHHBBH4s4s", 0x45, 0, 20 + len(udp), 0, 0, 64, socket.IPPROTO_UDP, 0,
            socket.inet_aton(PROXY), socket.inet_aton("255.255.255.255"),
        )  # fmt: skip
        macs = b"\xff" * 6 + mac_bytes(PROXY_MAC)
        wire.send(macs + IPV4_TYPE + with_checksum(ip, IP_CHECKSUM) + udp)

    def serve():
        with contextlib.suppress(OSError):  # the network has closed
            while True:
                with contextlib.suppress(TimeoutError):
                    answer(wire.expect(lambda frame: DHCP_COOKIE + DISCOVER in frame))

    threading.Thread(target=serve, daemon=True).start()


def automatic_option(version=4):
    """The description of the option that the firmware makes for the machine's adapter."""
    return f"UEFI HTTPv{version} (MAC:525400123456)"


def put_first(machine, description):
    """Moves the option to the front of the boot order, from the shell."""
    position = machine.boot_descriptions().index(description)
    machine.run(f"bcfg boot mv {position:x} 0")


def boot_over_http(machine, version=4, description=None):
    """Puts the automatic option first and resets the machine."""
    put_first(machine, description or automatic_option(version))
    machine.qmp("system_reset")
    machine.expect(f">>Start HTTP Boot over IPv{version}")
    return machine
