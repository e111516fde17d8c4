"""ping, ifconfig and the drivers below them, against Linux's stack and dnsmasq."""

import random
import re
import socket
import struct
import time

import pytest

from harness import Network, Nic, SetupScreen, Shell, ctrl
from harness.machine import TIMEOUT
from harness.network import IP_CHECKSUM, IP_START, IPV4_TYPE, mac_bytes, with_checksum
from harness.status import ACCESS_DENIED, INVALID_PARAMETER

HOST, GUEST = Network.HOST, "192.168.77.2"
STATIC = f"ifconfig -s eth0 static {GUEST} 255.255.255.0 {HOST}"
ICMP, IGMP = 1, 2
MORE_FRAGMENTS = 0x2000
MESSAGE_CHECKSUM = 2  # where the checksum lies in ICMP and IGMP
SETTINGS = "setvar 525400123456 -guid 5b446ed1-e30b-4faa-871a-3654eca36080"
DEFAULTS = "E9 FF 01 00 10 00 00 00 04 00 00 00 01 00 00 00 00 00 00 00 \n"


def has(*texts):
    return re.compile(".*".join(map(re.escape, texts)), re.DOTALL)


def await_address(session, prefix):
    deadline = time.monotonic() + TIMEOUT
    while f"ipv4 address : {prefix}" not in (listing := session.run("ifconfig -l")):
        assert time.monotonic() < deadline, listing
    return listing


def icmp_or_igmp(data):
    """An ICMP or IGMP message, with its checksum."""
    return with_checksum(data, MESSAGE_CHECKSUM)


def ip_frame(payload, protocol=ICMP, ident=1, fragment=0, options=b"", to=GUEST, mac=None):
    size = 20 + len(options)
    header = struct.pack(
        "!BxHHHBB2x4s4s", 0x40 | size // 4, size + len(payload), ident, fragment, 1, protocol,
        socket.inet_aton(HOST), socket.inet_aton(to),
    )  # fmt: skip
    macs = mac_bytes(mac or Network.GUEST_MAC) + mac_bytes(Network.HOST_MAC)
    return macs + IPV4_TYPE + with_checksum(header + options, IP_CHECKSUM) + payload


def carries(protocol):
    return lambda frame: frame[12:14] == IPV4_TYPE and frame[IP_START + 9] == protocol


UNANSWERED = b"\x0b\xad"


def echo_id(frame):
    """The identifier of an echo reply that begins in this frame."""
    ip = frame[IP_START:]
    icmp = ip[(ip[0] & 0xF) * 4 :]
    first = struct.unpack_from("!H", ip, 6)[0] & 0x1FFF == 0
    return icmp[4:6] if carries(ICMP)(frame) and first and icmp[0] == 0 else None


def adapter_page(machine, mac):
    """The setup screens' page of one adapter, from the shell."""
    setup = SetupScreen.from_shell(machine)
    setup.walk("Device Manager", "Network Device List", f"MAC:{mac}")
    return setup


def shell_after_saving(setup, session):
    """The browser ends on "Save Changes and Exit", and the machine goes on to the shell."""
    setup.leave_by("Save Changes and Exit")
    session.machine.enter_shell()
    return session


def interfaces(listing):
    """What `ifconfig -l` shows, by MAC address."""
    blocks = listing.split("-" * 65)
    return {re.search(r"mac addr +: (\S+)", b)[1]: b for b in blocks if "mac addr" in b}


@pytest.fixture
def configured(shell, network):
    session = shell(**network.machine_options)
    session.check([(STATIC, "", 0)])
    return session


def test_without_an_address_and_with_bad_arguments(shell):
    invalid = "ping: Invalid argument - '{}'\n".format
    shell(nics=[Nic()]).check([
        ("ifconfig -l", has("eth0", "Media present", "policy       : static", "52:54:00:12:34:56",
                            "ipv4 address : 0.0.0.0"), 0),
        (SETTINGS, has(DEFAULTS), 0),
        ("ping 10.0.2.2", "ping: No configured interfaces were found.\n", ACCESS_DENIED),
        ("ping 169.254.1.1", "Ping: Require source interface option\n", ACCESS_DENIED),
        ("ping", "ping: Too few arguments.\n", INVALID_PARAMETER),
        ("ping -n 0 10.0.2.2", invalid(0), INVALID_PARAMETER),
        ("ping -l 32769 10.0.2.2", invalid(32769), INVALID_PARAMETER),
        ("ping 10.0.2", invalid("10.0.2"), INVALID_PARAMETER),
        ("ping -x", invalid("-x"), INVALID_PARAMETER),
        ("ifconfig", has("Flags lack."), INVALID_PARAMETER),
        ("ifconfig -x", "ifconfig: Invalid argument - '-x'\n", INVALID_PARAMETER),
        ("ifconfig -l -r", "ifconfig: Parameters conflict.\n", INVALID_PARAMETER),
        ("ifconfig -c eth0", "The option '-c' is unsupported now.\n", INVALID_PARAMETER),
        ("ifconfig -l nosuch", "Invalid interface name.\n", 0),
        ("ifconfig -r nosuch", "Invalid interface name.\n", INVALID_PARAMETER),
        ("ifconfig -s", "Lack interface name.\n", INVALID_PARAMETER),
        ("ifconfig -s eth0", "Lack interface config option.\n", INVALID_PARAMETER),
        ("ifconfig -s eth0 static 10.0.2.5 255.0.0.0", "Lack interface config option.\n",
         INVALID_PARAMETER),
        ("ifconfig -s eth0 static 10.0.2.5 255.0.0.0 10.0.0.0", has("gateway address: '10.0.0.0"),
         INVALID_PARAMETER),
        ("ifconfig -s eth0 static 10.0.2.5 255.0.255.0 10.0.2.2", "Failed to set address.\n",
         ACCESS_DENIED),
        ("ifconfig -s eth0 dns 10.0.2.3 x", "Invalid ipv4 address: 'x'\n", INVALID_PARAMETER),
        ("ifconfig -s eth0 dhcp dhcp static x permanent y",
         has("Duplicate", "dhcp", "Conflict", "static", "Unknown", "'PERMANENT' is unsupported"), 0),
        ("ifconfig -s eth0 dns 10.0.2.3", "ifconfig: Access denied.\n", ACCESS_DENIED),
        ("help ping", has("PING [-n count]")),
    ])  # fmt: skip


def test_settings_that_do_not_make_sense_give_way_to_the_defaults(shell):
    session = shell(nics=[Nic()])
    # A policy that does not exist, under a checksum that is right.
    session.check([
        (f"{SETTINGS} -nv -bs =e7ff010010000000040000000100000002000000", "", 0),
        ("reconnect -r", ...),
        (SETTINGS, has(DEFAULTS), 0),
        ("ifconfig -l", has("policy       : static", "ipv4 address : 0.0.0.0"), 0),
    ])  # fmt: skip


@pytest.mark.parametrize("chipset", ["q35", "pc"])
def test_dhcp_and_ping_on_the_user_mode_network(shell, chipset):
    session = shell(nics=[Nic("user")], chipset=chipset, arguments=["-device", "virtio-rng-pci"])
    session.run("ifconfig -s eth0 dhcp")
    await_address(session, "10.0.2.15")
    session.check([("ping -n 1 10.0.2.2", has("1 received"), 0)])


def test_a_lease_comes_again_after_a_reset_and_after_a_lost_link(shell, network):
    server = network.dnsmasq()
    session = shell(**network.machine_options)
    session.run("ifconfig -s eth0 dhcp")
    server.expect("requested options: 1:netmask, 3:router, 6:dns-server")
    listing = await_address(session, "192.168.77.1")
    assert has(f"default gateway: {HOST}", "Routes (2 entries)", "DNS", HOST).search(listing)

    machine = session.machine
    machine.send_line("reset")
    session = Shell(machine, session.disk)
    await_address(session, "192.168.77.1")

    # The driver looks at the link only twice a second.
    machine.qmp("set_link", name="net0", up=False)
    assert "Media disconnected" in session.run("ifconfig -l")
    session.run("stall 1500000")
    wire = network.wire()
    machine.qmp("set_link", name="net0", up=True)
    wire.expect(lambda frame: b"\x63\x82\x53\x63\x35\x01\x01" in frame)  # DHCPDISCOVER


def test_a_renewal_turns_a_static_interface_to_dhcp(shell, network):
    network.dnsmasq()
    session = shell(**network.machine_options)
    session.check([(STATIC, "", 0), ("ifconfig -r eth0", "", 0)])
    assert "policy       : dhcp" in await_address(session, "192.168.77.1")


def test_ping(configured, network):
    reply = f"16 bytes from {HOST} : icmp_seq=1 ttl=64"
    configured.check([
        (f"ping -n 3 {HOST}", has(reply, "3 packets transmitted, 3 received, 0% packet loss"), 0),
        ("ping -n 1 192.168.77.9", has("sequence 1 timeout.", "100% packet loss"), 0),
        (f"ping -n 1 -s 192.168.77.3 {HOST}", has("No configured interfaces"), ACCESS_DENIED),
    ])  # fmt: skip

    wire = network.wire()
    configured.check([(f"ping -n 1 -l 32768 -s {GUEST} {HOST}", has("32768 bytes from"))])
    offsets = [struct.unpack_from("!H", wire.expect(carries(ICMP)), 20)[0] for _ in range(23)]
    assert [offset & ~MORE_FRAGMENTS for offset in offsets] == [185 * i for i in range(22, -1, -1)]

    configured.machine.send_line(f"ping -n 10000 {HOST}")
    configured.machine.expect("icmp_seq=1")
    configured.machine.send(ctrl("c"))
    assert "packets transmitted" in configured.machine.expect_prompt()


def test_ping_passes_over_what_does_not_answer_it(configured, network):
    wire = network.wire()
    configured.machine.send_line(f"ping -n 2 {HOST}")
    request = wire.expect(lambda frame: carries(ICMP)(frame) and frame[IP_START + 20] == 8)
    stray_reply = icmp_or_igmp(b"\x00\x00\x00\x00\x00\x00\x00\x63" + bytes(8))
    unreachable = icmp_or_igmp(b"\x03\x03" + bytes(6) + request[IP_START : IP_START + 28])
    for message in (stray_reply, unreachable):
        wire.send(ip_frame(message))
    assert "2 packets transmitted, 2 received" in configured.machine.expect_prompt()


def test_ping_over_ipv6(shell, network):
    session = shell(**network.machine_options)
    host, guest = "fe80::ff:fe00:7701", "fe80::5054:ff:fe12:3456"
    session.check([(f"ping -_ip6 -n 1 -s {guest} {host}", has(f"from {host} : icmp_seq=1"), 0)])


def test_hostile_traffic_is_outlived(configured, network):
    wire = network.wire()
    replies = network.socket(socket.AF_INET, socket.SOCK_RAW, ICMP)
    chance = random.Random(1)
    echo = icmp_or_igmp(b"\x08" + bytes(7) + chance.randbytes(60_000 - 8))
    starts = list(range(0, len(echo), 1400))
    chance.shuffle(starts)
    for start in starts:
        more = MORE_FRAGMENTS if start != max(starts) else 0
        wire.send(ip_frame(echo[start : start + 1480], fragment=start // 8 | more))
    reply = replies.recv(1 << 16)
    assert (reply[8], reply[20], reply[24:]) == (64, 0, echo[4:])

    # An option cut short, a record route of length 0 and one longer than the header.
    unanswered = icmp_or_igmp(b"\x08" + bytes(3) + UNANSWERED + bytes(2))
    for options in (b"\x01\x01\x01\x07", b"\x07\x00\x00\x00", b"\x83\xff\x04\x00"):
        wire.send(ip_frame(unanswered, options=options))
    for ident in range(2, 1000):
        wire.send(ip_frame(bytes(1480), ident=ident, fragment=MORE_FRAGMENTS))
    query = icmp_or_igmp(b"\x11\x01" + bytes(6))
    wire.send(ip_frame(query, IGMP, to="224.0.0.1", mac="01:00:5e:00:00:01"))
    answered = []
    report = wire.expect(lambda frame: answered.append(echo_id(frame)) or carries(IGMP)(frame))
    assert UNANSWERED not in answered
    report = report[IP_START:]
    assert (report[8], report[20:24]) == (1, b"\x94\x04\x00\x00")
    configured.check([(f"ping -n 1 {HOST}", has("1 received"))])


def test_each_address_form_edits_its_own_adapter(shell, network):
    session = shell(nics=[network.nic, Nic()], prefix=network.prefix)
    setup = adapter_page(session.machine, "52:54:00:12:34:57")
    setup.enter("IPv4 Network Configuration")
    setup.enter("Configured")
    setup.fill("Local IP Address", "10.0.2.15")
    setup.fill("Local NetMask", "255.255.0.255", message="Invalid Subnet Mask!")
    for row, value in (("NetMask", "255.255.255.0"), ("Gateway", "10.0.2.2"), ("DNS", "10.0.2.3")):
        setup.fill(f"Local {row}", value)
    shell_after_saving(setup, session)

    listed = interfaces(session.run("ifconfig -l"))
    assert has("10.0.2.15", "255.255.255.0", "gateway: 10.0.2.2", "DNS", "10.0.2.3").search(
        listed["52:54:00:12:34:57"]
    )
    assert "ipv4 address : 0.0.0.0" in listed["52:54:00:12:34:56"]
    session.check([("ping -n 1 10.0.2.2", has("1 received"), 0)])


def test_a_vlan_added_in_its_form_has_its_own_address_form_and_tags_what_it_sends(shell, network):
    session = shell(nics=[network.nic, Nic()], prefix=network.prefix)
    setup = adapter_page(session.machine, Network.GUEST_MAC)
    setup.walk("VLAN Configuration", "Enter Configuration Menu")
    setup.fill("VLAN ID", "100")
    setup.fill("Priority", "3")
    setup.enter("Add VLAN")
    assert "VLAN ID: 100, Priority:3 [ ]" in setup.rows

    setup.back_to("Device Manager")
    setup.enter("Network Device List")
    assert {f"MAC:{Network.GUEST_MAC}\\0064", "MAC:52:54:00:12:34:57"} <= set(setup.rows)
    setup.walk(f"MAC:{Network.GUEST_MAC}\\0064", "IPv4 Network Configuration", "Configured")
    setup.fill("Local IP Address", "192.168.78.2")
    setup.fill("Local NetMask", "255.255.255.0")
    setup.fill("Local Gateway", "192.168.78.1")
    shell_after_saving(setup, session)

    # The untagged interface has made way for the VLAN's.
    listed = interfaces(session.run("ifconfig -l"))
    assert "ipv4 address : 192.168.78.2" in listed[Network.GUEST_MAC]
    assert "ipv4 address : 0.0.0.0" in listed["52:54:00:12:34:57"]
    wire = network.wire()
    session.run("ping -n 1 192.168.78.1")
    frame = wire.expect(lambda frame: frame[12:14] == b"\x81\x00")
    assert frame[14:18] == b"\x60\x64\x08\x06"  # priority 3, VLAN 100, and ARP


def test_the_stack_comes_back_after_a_reconnection(configured):
    configured.run("reconnect -r")
    configured.check([(f"ping -n 1 {HOST}", has("1 received"))])
