"""IscsiDriver against tgt, istgt and dnsmasq, with Linux as the judge of its boot table."""

import hashlib
import ipaddress
import mmap
import random
import re
import struct
import threading
import uuid

import pytest

from harness import Image, Key, Network, Nic, SetupScreen, grub_and_linux, guest_output
from harness.iscsi import (
    ATTEMPT_VENDOR, GUEST, INITIATOR, OFFSETS, ORDER_VENDOR, PORT, TARGET, Tgt, attempt, in_slot,
    start_istgt, store_with, stored_attempt, wait_until,
)  # fmt: skip

MIB = 1 << 20
HELLO = {"hello.txt": "from the LUN\r\n"}
ACCOUNT, REVERSE_ACCOUNT = ("guest", "twelve-chars"), ("host", "sixteen-letters!")
ONE_WAY = dict(lun=b"", chap=1, user=ACCOUNT[0], secret=ACCOUNT[1])
MUTUAL = dict(ONE_WAY, mutual=1, reverse_user=REVERSE_ACCOUNT[0], reverse_secret=REVERSE_ACCOUNT[1])
IPV6_SERVICES = ["--enable-ra", "--dhcp-range=fd77::,ra-stateless"]
VLAN_VENDOR = uuid.UUID("9E23D768-D2F3-4366-9FC3-3A7ABA864374")
SHOW_TABLE = "modprobe iscsi_ibft; cd /sys/firmware/ibft; grep . */* 2>/dev/null"


@pytest.fixture
def tgt(network, new_path):
    return Tgt(network, new_path(".sock"))


@pytest.fixture
def start(shell, network, new_path):
    """Starts a machine with these attempts, and gives its shell."""

    def run(*attempts, order=None, files=None, others=(), **options):
        variables = store_with(new_path(".rom"), *attempts, order=order, others=others)
        options = {**network.machine_options, **options}
        files = {"probe.efi": Image("LunProbe"), **(files or {})}
        return shell(files, variables=variables, **options)

    return run


@pytest.fixture
def boot_linux(boot, network, new_path):
    """Boots from a LUN, and gives what the script printed and the files of /sys/firmware/ibft."""

    def run(*attempts, order=None, **options):
        variables = store_with(new_path(".rom"), *attempts, order=order)
        output = guest_output(boot(variables=variables, **{**network.machine_options, **options}))
        return output, dict(re.findall(r"^(\w+/[\w-]+):(.*)$", output, re.MULTILINE))

    return run


def has_lun(session):
    return "from the LUN" in session.run(r"type fs1:\hello.txt")


def lun_count(session):
    return session.run("dh -p BlockIO").count("BlockIO") - 2  # less the heading and the local disk


def half_random_disk(path, mib):
    half = random.Random(1).randbytes(mib * MIB)
    path.write_bytes(half + bytes(len(half)))
    return half


@pytest.mark.parametrize(
    "parameters",
    [{}, {"InitialR2T": "No"}, {"ImmediateData": "No"}, {"MaxRecvDataSegmentLength": 65536}],
    ids=str,
)
def test_data_arrives_intact_in_both_directions(start, tgt, new_path, parameters):
    half = half_random_disk(lun := new_path(".img"), 8)
    tgt.add(lun, **parameters)
    start(attempt()).check([("probe mirror", "", 0)])
    assert lun.read_bytes() == half + half


def test_a_broken_connection_costs_one_new_login(start, tgt, new_path):
    half = half_random_disk(lun := new_path(".img"), 2)
    tgt.add(lun)
    session = start(attempt())
    (first,) = tgt.sessions()
    tgt.admin("conn", "delete", "--tid=1", f"--sid={first}", "--cid=1")
    session.check([("probe mirror", "", 0)])
    assert tgt.sessions() == [first + 1]
    assert lun.read_bytes() == half + half


def test_files_survive_reconnecting_and_the_driver_can_go(start, tgt, fat_disk):
    tgt.add(lun := fat_disk(HELLO))
    session = start(attempt())
    session.run(r"echo written >a fs1:\new.txt")
    assert "iSCSI (IPv4, NicIndex=1)" in session.run("devices")
    assert "UEFI IET VIRTUAL-DISK " in session.machine.boot_descriptions()  # its inquiry data
    session.run("reconnect -r")
    assert lun_count(session) == 1
    assert len(tgt.sessions()) == 1

    handle = re.search(r"(\w+) 0000000A .*iSCSI Driver", session.run("drivers"))[1]
    session.check([(f"unload -n {handle}", ..., 0)])
    assert lun_count(session) == 0
    assert tgt.sessions() == []
    assert lun.read("new.txt") == b"written\r\n"
    lun.check()


def test_an_attempt_set_from_the_shell_gives_the_disk(shell, network, tgt, fat_disk):
    tgt.add(fat_disk(HELLO))
    seed = f"""
        setvar I_NAME -guid {ATTEMPT_VENDOR} -nv -bs =S{INITIATOR} =H00
        setvar AttemptOrder -guid {ORDER_VENDOR} -nv -bs =H01
        setvar "Attempt 1" -guid {ATTEMPT_VENDOR} -nv -bs =H{in_slot(attempt(), 1).hex()}"""
    session = shell({"seed.nsh": seed}, **network.machine_options)
    session.check([("seed.nsh", ..., 0), ("reconnect -r", ..., 0)])
    assert re.search(rf"FS1: .*\n.*/iSCSI\({TARGET},0x1,", session.run("map -r"))
    assert has_lun(session)


def test_files_copied_each_way_are_whole(start, tgt, fat_disk):
    there, here = (random.Random(seed).randbytes(8 * MIB) for seed in (1, 2))
    tgt.add(lun := fat_disk({"there.bin": there}))
    session = start(attempt(), files={"here.bin": here})
    session.check([("cp fs1:\\there.bin fs0:\\", ..., 0), ("cp fs0:\\here.bin fs1:\\", ..., 0)])
    assert session.disk.read("there.bin") == there
    assert lun.read("here.bin") == here
    lun.check()


@pytest.mark.parametrize("to_lun", [True, False], ids=["writing", "reading"])
def test_a_connection_lost_during_a_copy_costs_one_new_login(start, tgt, fat_disk, to_lun):
    data = random.Random(3).randbytes(32 * MIB)
    tgt.add(lun := fat_disk(None if to_lun else {"big.bin": data}))
    session = start(attempt(), files={"big.bin": data} if to_lun else None)
    source, target = (0, 1) if to_lun else (1, 0)
    copy = (session.disk, lun)[target]
    (first,) = tgt.sessions()
    session.machine.send_line(f"cp fs{source}:\\big.bin fs{target}:\\")
    with open(copy, "rb") as image, mmap.mmap(image.fileno(), 0, access=mmap.ACCESS_READ) as disk:
        wait_until(lambda: disk.find(data[:4096]) >= 0)
        tgt.admin("conn", "delete", "--tid=1", f"--sid={first}", "--cid=1")
        assert disk.find(data[-4096:]) < 0
    session.machine.expect_prompt()
    assert session.last_error() == 0
    assert tgt.sessions() == [first + 1]
    assert copy.read("big.bin") == data
    copy.check()


@pytest.mark.parametrize("suffix, admitted", [("\\0005", True), ("", False)])
def test_an_attempt_for_a_vlan_uses_only_that_vlan(start, network, tgt, fat_disk, suffix, admitted):
    network.add_vlan(5, "192.168.5.1/24")
    tgt.add(fat_disk(HELLO))
    vlans = (Network.GUEST_MAC.replace(":", ""), VLAN_VENDOR, struct.pack("<H", 5))
    on_vlan = dict(mac=Network.GUEST_MAC + suffix, address="192.168.5.2", portal="192.168.5.1")
    assert has_lun(start(attempt(**on_vlan), others=[vlans])) == admitted


@pytest.mark.parametrize(
    "settings, admitted",
    [
        (ONE_WAY, True),
        (dict(ONE_WAY, secret="another-secret"), False),
        (dict(MUTUAL, reverse_secret="another-secret"), False),
        (dict(MUTUAL, reverse_user="impostor"), False),
    ],
)
def test_chap_admits_only_the_right_secrets(start, network, fat_disk, tmp_path, settings, admitted):
    start_istgt(network, tmp_path, fat_disk(HELLO), ACCOUNT, REVERSE_ACCOUNT)
    assert has_lun(start(attempt(**settings))) == admitted


def test_sha256_agrees_with_hashlib_both_ways(start, network):
    """No target at hand has SHA-256, so the test plays one as far as the operational stage."""
    listener = network.socket()
    listener.bind((Network.HOST, PORT))
    listener.listen()
    challenge = bytes(range(200))
    requests = []

    def digest(identifier, secret, challenge):
        return "0x" + hashlib.sha256(bytes([identifier]) + secret.encode() + challenge).hexdigest()

    def exchange(link, answer):
        header = link.read(48)
        length = int.from_bytes(header[5:8], "big")
        text = link.read(length + -length % 4)[:length].decode()
        requests.append(dict(pair.split("=") for pair in text.split("\0")[:-1]))
        data = "".join(f"{key}={value}\0" for key, value in answer(requests[-1]).items()).encode()
        fields = (0x23, header[1], len(data), header[8:20], len(requests), 1, 1)
        link.write(struct.pack(">BBxxI12s4xIII12x", *fields) + data + bytes(-len(data) % 4))
        link.flush()

    def prove(keys):
        proof = digest(int(keys["CHAP_I"]), REVERSE_ACCOUNT[1], bytes.fromhex(keys["CHAP_C"][2:]))
        return {"CHAP_N": REVERSE_ACCOUNT[0], "CHAP_R": proof}

    def serve():
        with listener.accept()[0] as connection, connection.makefile("rwb") as link:
            exchange(link, lambda _: {"TargetPortalGroupTag": 1, "AuthMethod": "CHAP"})
            exchange(link, lambda _: {"CHAP_A": 7, "CHAP_I": 200, "CHAP_C": "0x" + challenge.hex()})
            exchange(link, prove)
            exchange(link, lambda _: {})

    (target := threading.Thread(target=serve, daemon=True)).start()
    start(attempt(**MUTUAL))
    target.join()
    assert requests[1] == {"CHAP_A": "7,5"}
    assert requests[2]["CHAP_R"].lower() == digest(200, ACCOUNT[1], challenge)
    assert "MaxBurstLength" in requests[3]


def test_linux_boots_and_finds_the_way_back_to_its_disk(boot_linux, network, fat_disk, tmp_path):
    script = f"""{SHOW_TABLE}
        echo variables: $(ls /sys/firmware/efi/efivars)
        echo table: $(od -An -v -tu1 /sys/firmware/acpi/tables/iBFT)"""
    start_istgt(network, tmp_path, fat_disk(grub_and_linux(script)), ACCOUNT, REVERSE_ACCOUNT)
    output, table = boot_linux(attempt(gateway=Network.HOST, **MUTUAL))

    expected = {
        "initiator/initiator-name": INITIATOR,
        "ethernet0/ip-addr": GUEST, "ethernet0/prefix-len": "24", "ethernet0/origin": "1",
        "ethernet0/gateway": Network.HOST, "ethernet0/mac": Network.GUEST_MAC,
        "target0/target-name": TARGET, "target0/ip-addr": Network.HOST, "target0/port": "3260",
        "target0/lun": "00000000", "target0/chap-type": "2", "target0/flags": "3",
        "target0/chap-name": ACCOUNT[0], "target0/chap-secret": ACCOUNT[1],
        "target0/rev-chap-name": REVERSE_ACCOUNT[0],
        "target0/rev-chap-name-secret": REVERSE_ACCOUNT[1],
    }  # fmt: skip
    assert {name: table.get(name) for name in expected} == expected
    raw = [int(byte) for byte in re.search("table: (.*)", output)[1].split()]
    assert (len(raw), sum(raw) % 256) == (2048, 0)
    variables = re.search("variables: (.*)", output)[1]
    assert "BootCurrent" in variables and "Attempt" not in variables


def test_dhcp_and_dns_lead_to_the_disk(boot_linux, network, tgt, fat_disk):
    tgt.add(fat_disk(grub_and_linux(SHOW_TABLE)))
    server = network.dnsmasq(
        f"--dhcp-option=17,iscsi:san.test::3260:1:{TARGET}", f"--address=/san.test/{Network.HOST}"
    )
    _, table = boot_linux(attempt(dhcp=1, root_path=1, target="", portal="0.0.0.0", lun=b""))
    assert table["ethernet0/ip-addr"] == server.expect(r"DHCPACK\S* (\S+)")[1]
    assert table["ethernet0/origin"] == "3"
    assert table["target0/ip-addr"] == table["ethernet0/dhcp"] == Network.HOST


@pytest.mark.parametrize(
    "settings, server",
    [
        (dict(portal=Network.HOST6), None),
        (dict(dhcp=1, root_path=1), f"[{Network.HOST6}]"),
        (dict(dhcp=1, root_path=1), "san.test"),
    ],
    ids=["static", "DHCPv6", "DHCPv6 and DNS"],
)
def test_a_disk_over_ipv6(start, network, tgt, fat_disk, settings, server):
    tgt.add(fat_disk(HELLO))
    url = f"iscsi:{server}:6:3260:1:{TARGET}"
    network.dnsmasq(
        *IPV6_SERVICES, f"--dhcp-option=option6:bootfile-url,{url}",
        f"--address=/san.test/{Network.HOST6}", leases=None,
    )  # fmt: skip
    session = start(attempt(ip_mode=1, **settings))
    assert has_lun(session)
    assert stored_attempt(session.machine.variables, 1)[OFFSETS["address"] :].startswith(b"\xfd\x77")


def test_autoconfigure_falls_back_on_ipv6(boot_linux, network, tgt, fat_disk):
    tgt.add(fat_disk(grub_and_linux(SHOW_TABLE)))
    network.dnsmasq(
        *IPV6_SERVICES, f"--dhcp-option=17,iscsi:{Network.HOST}::9:1:{TARGET}",
        f"--dhcp-option=option6:bootfile-url,iscsi:[{Network.HOST6}]:::1:{TARGET}",
    )  # fmt: skip
    _, table = boot_linux(attempt(ip_mode=2))
    assert ipaddress.ip_address(table["target0/ip-addr"]) == ipaddress.ip_address(Network.HOST6)
    assert table["ethernet0/prefix-len"] == "64"


def test_a_redirection_is_followed_but_not_stored(start, network, tgt, fat_disk, new_path):
    network.run("ip", "address", "add", "192.168.77.9/24", "dev", "tap0")
    Tgt(network, new_path(".sock"), port=3270).add(fat_disk(HELLO))
    tgt.add(fat_disk(), RedirectAddress="192.168.77.9", RedirectPort=3270, RedirectReason="Temporary")
    session = start(record := attempt())
    assert has_lun(session)
    stored = stored_attempt(session.machine.variables, 1)
    assert stored[OFFSETS["port"] :] == in_slot(record, 1)[OFFSETS["port"] :]


@pytest.fixture
def two_paths(network):
    """Gives attempts in that mode for two adapters, and the machine's options."""
    second = network.add_tap("tap1", "192.168.78.1/24")
    options = dict(nics=[network.nic, Nic(second.backend, "mac=52:54:00:00:00:02")])
    other = dict(mac="52:54:00:00:00:02", address="192.168.78.2", portal="192.168.78.1")
    return lambda mode: ([attempt(mode=mode), attempt(mode=mode, **other)], options)


@pytest.mark.parametrize("mode, order, disks", [(1, [1, 2], 2), (2, [1, 2], 1), (2, [2, 1], 1)])
def test_mpio_makes_one_disk_of_two_paths(start, tgt, fat_disk, two_paths, mode, order, disks):
    tgt.add(fat_disk(HELLO))
    attempts, options = two_paths(mode)
    assert lun_count(start(*attempts, order=order, **options)) == disks
    assert len(tgt.sessions()) == disks
    assert f"192.168.{76 + order[0]}.2" in tgt.admin("target", "show")


def test_the_first_in_the_order_is_the_boot_pair(boot_linux, tgt, fat_disk, two_paths):
    tgt.add(fat_disk(grub_and_linux(SHOW_TABLE)))
    attempts, options = two_paths(1)
    _, table = boot_linux(*attempts, order=[2, 1], **options)
    assert (table["ethernet0/ip-addr"], table["target0/flags"]) == ("192.168.78.2", "3")
    assert (table["ethernet1/ip-addr"], table["target1/flags"]) == (GUEST, "1")
    wait_until(lambda: tgt.sessions() == [])  # both end when the loader leaves boot services


def keyword_texts(session, *keywords):
    """What a keyword read gives for each, as text."""
    output = session.run("keywords.efi " + " ".join(keywords))
    return dict(re.findall(r"^([\w:]+)=(.*)$", output, re.MULTILINE))


def test_the_form_adds_orders_and_deletes_attempts(start, tgt, fat_disk):
    """Through the setup screens, with attempt 1 logged in: the order and the secret are kept,
    and the secret is neither shown nor read back."""
    tgt.add(fat_disk(HELLO))
    tools = {"form.efi": Image("ShowForm"), "keywords.efi": Image("KeywordProbe")}
    session = start(attempt(), files=tools)
    assert has_lun(session)
    session.machine.send_line(f"form.efi {ORDER_VENDOR}")
    setup = SetupScreen(session.machine).expect_title("iSCSI Configuration")
    for _ in range(7):
        if setup.title != "MAC Selection":
            setup.enter("Add an Attempt")
        setup.enter(f"MAC {Network.GUEST_MAC}")
        setup.expect_title("Attempt Configuration")
        setup.enter("Save Changes")
    setup.enter(f"MAC {Network.GUEST_MAC}", message="Can not create more attempts")
    setup.back()
    setup.expect_title("iSCSI Configuration")

    setup.enter("Attempt 1")
    setup.pick("Authentication Type", "CHAP")
    setup.fill("CHAP Name", ACCOUNT[0])
    setup.fill("CHAP Secret", ACCOUNT[1])
    setup.pick("CHAP Type", "Mutual")
    setup.fill("Reverse CHAP Name", REVERSE_ACCOUNT[0])
    setup.fill("Reverse CHAP Secret", ACCOUNT[1])
    setup.enter("Save Changes", message="must not be the same")
    setup.pick("Authentication Type", "None")
    setup.enter("Save Changes")

    setup.enter("Attempt 8")
    setup.pick("Authentication Type", "CHAP")
    setup.fill("CHAP Name", ACCOUNT[0])
    setup.fill("CHAP Secret", ACCOUNT[1])
    setup.enter("Save Changes")
    setup.enter("Change Attempt Order")
    setup.enter("Change Attempt Order")
    setup.press("-")
    setup.press(Key.ENTER)
    setup.enter("Commit Changes and Exit")
    setup.enter("Delete Attempts")
    setup.enter("Attempt 1")
    setup.enter("Commit Changes and Exit")
    setup.expect_title("iSCSI Configuration")
    setup.machine.send(Key.ESC)
    session.machine.expect_prompt()
    assert has_lun(session)  # the deleted attempt's session goes on until the reset

    session.machine.send_line("reset")
    session.machine.enter_shell()
    assert lun_count(session) == 0
    order = session.run(f"dmpstore AttemptOrder -guid {ORDER_VENDOR}")
    assert re.search(r"DataSize = 0x07\n.*: 02 03 04 05 06 07 08 ", order), order
    texts = keyword_texts(
        session, "iSCSIDisplayAttemptList", "iSCSIChapUsername:8", "iSCSIChapSecret:8"
    )
    assert texts.pop("iSCSIDisplayAttemptList").split() == [f"Attempt:{n}" for n in range(2, 9)]
    assert texts == {"iSCSIChapUsername:8": ACCOUNT[0], "iSCSIChapSecret:8": ""}
    stored = stored_attempt(session.machine.variables, 8)
    assert stored[OFFSETS["secret"] :].startswith(ACCOUNT[1].encode() + b"\0")
    assert stored_attempt(session.machine.variables, 1)[OFFSETS["in_use"]] == 0
    assert ACCOUNT[1] not in session.machine.text


def test_pairs_that_do_not_fit_are_left_out_of_the_table(boot_linux, network, tgt, fat_disk):
    """Five adapters whose attempts have the longest target name need more than 2048 bytes."""
    name = f"{TARGET}-".ljust(223, "x")
    tgt.add(fat_disk(grub_and_linux(SHOW_TABLE)), name=name)
    nics, attempts = [network.nic], [attempt(target=name)]
    for subnet in range(78, 82):
        mac = f"52:54:00:00:00:{subnet:02x}"
        tap = network.add_tap(f"tap{subnet}", f"192.168.{subnet}.1/24")
        nics.append(Nic(tap.backend, f"mac={mac}"))
        here = dict(mac=mac, address=f"192.168.{subnet}.2", portal=f"192.168.{subnet}.1")
        attempts.append(attempt(target=name, **here))
    _, table = boot_linux(*attempts, nics=nics)
    names = {key: value for key, value in table.items() if key.endswith("/target-name")}
    assert names == {f"target{pair}/target-name": name for pair in range(4)}
    assert table["initiator/initiator-name"] == INITIATOR
    assert (table["ethernet0/ip-addr"], table["target0/flags"]) == (GUEST, "3")
