"""The stand-in's DHCP, DNS, TCP, HTTP and IPv6, against Linux's stack, dnsmasq and nginx."""

import random
import re
import socket
import struct
import threading
import zlib

import pytest

from harness import Image
from harness.status import DEVICE_ERROR, NOT_FOUND, SUCCESS, UNSUPPORTED

MIB = 1 << 20
# The probe's results beyond the shell's statuses: UEFI's network errors.
PROTOCOL_ERROR, HTTP_ERROR = 24, 35
CLOSED, REFUSED = 104, 106

# For each IP version: the ending of the probe's verbs, and dnsmasq's options.
VERSIONS = {
    "IPv4": ("", []),
    "DHCPv6": ("6", ["--enable-ra", "--dhcp-range=fd77::50,fd77::50,64"]),
    "stateless": ("6", ["--enable-ra", "--dhcp-range=fd77::,ra-stateless"]),
}


@pytest.fixture
def probe(shell, network):
    """Starts a machine and gives what runs the probe there, checks its result and gives its text."""
    session = shell({"probe.efi": Image("NetProbe")}, **network.machine_options)

    def run(arguments, result=SUCCESS):
        output = session.run(f"probe {arguments}")
        assert output.endswith(f"result {result}\n"), f"{arguments}: {output}"
        return output

    return run


def serve_names(network, *options):
    return network.dnsmasq(
        f"--host-record=server.test,{network.HOST},{network.HOST6}",
        "--cname=alias.test,server.test", "--local=/test/", *options,
    )  # fmt: skip


def serve(network, *handlers):
    """Hands each connection in turn to the next handler, and gives the port."""
    listener = network.socket(socket.AF_INET6)
    listener.bind(("::", 0))
    listener.listen()

    def run():
        for handler in handlers:
            with listener.accept()[0] as connection:
                handler(connection)

    threading.Thread(target=run, daemon=True).start()
    return listener.getsockname()[1]


@pytest.mark.parametrize("version", VERSIONS)
def test_a_download_by_name_arrives_whole_in_spite_of_loss(network, lose, probe, tmp_path, version):
    suffix, options = VERSIONS[version]
    content = random.Random(1).randbytes(8 * MIB + 1)
    (tmp_path / "a.img").write_bytes(content)
    serve_names(network, *options)
    network.nginx(tmp_path)

    assert f"CRC {zlib.crc32(content):08X}" in probe(f"get{suffix} http://alias.test/a.img")
    lose(2)
    assert f"CRC {zlib.crc32(content):08X}" in probe(f"get{suffix} http://alias.test/a.img")


@pytest.mark.parametrize("version", ["IPv4", "DHCPv6"])
def test_sending_outlasts_loss(network, lose, probe, version):
    def echo(connection):
        connection.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 4 * MIB)
        for _ in range(4):
            connection.sendall(connection.recv(MIB, socket.MSG_WAITALL))

    suffix, options = VERSIONS[version]
    serve_names(network, *options)
    port = serve(network, echo, echo)
    probe(f"echo{suffix} server.test {port} 4")
    lose(2)
    probe(f"echo{suffix} server.test {port} 4")


def test_failures_are_told_apart(network, probe, tmp_path):
    head = b"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n"

    def answering(*replies, reset=False):
        def handle(connection):
            for reply in replies:
                connection.recv(4096)
                connection.sendall(reply)
            connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", reset, 0))

        return f"http://{network.HOST}:{serve(network, handle)}/"

    serve_names(network)
    network.nginx(tmp_path)
    for url, result in [
        (answering(b"HTTP/1.1 100 Continue\r\n\r\n" + head, head + b"0123456789"), SUCCESS),
        (answering(head[:20]), CLOSED),
        # A body cut short has failed, however the connection ended.
        (answering(head, head + b"01234"), DEVICE_ERROR),
        (answering(head, head + b"01234", reset=True), DEVICE_ERROR),
        (answering(b"SSH-2.0\r\n\r\n"), PROTOCOL_ERROR),
        ("http://server.test/missing", HTTP_ERROR),
        ("http://server.test:81/", REFUSED),
        ("http://nobody.test/", NOT_FOUND),
        ("https://server.test/", UNSUPPORTED),
    ]:
        probe(f"get {url}", result)


def test_ipv6_is_silent_until_used_then_tests_its_address_and_answers(network, probe):
    counters = network.run("ip", "-s", "link", "show", "tap0")
    assert re.search(r"RX:.*\n\s*0\s+0\s", counters), counters

    probe(f"claim {network.HOST6}", NOT_FOUND)
    probe("claim fd77::2")

    echo_request, echo_reply = 128, 129
    pinger = network.socket(socket.AF_INET6, socket.SOCK_RAW, socket.IPPROTO_ICMPV6)
    data = random.Random(2).randbytes(30000)
    pinger.sendto(bytes([echo_request, 0, 0, 0]) + data, ("fd77::2", 0))
    while (reply := pinger.recv(1 << 16))[0] != echo_reply:
        pass
    assert reply[4:] == data
