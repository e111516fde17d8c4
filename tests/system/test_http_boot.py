"""HTTP boot, against dnsmasq and nginx."""

import contextlib
import hashlib
import os
import random
import re
import shutil
import socket
import threading

import pytest

from harness import Image, Key, SetupScreen, grub_and_linux, guest_output, image_path, make_iso
from harness.http_boot import (
    STATION6, boot_over_http, offer_boot_file, offer_boot_file6, offer_boot_file_by_proxy,
    put_first,
)

AGENT = "VevuVeraVavu/1.0"
HELLO = "Hello from an image"
SERVER = "http://192.168.77.1"
MIB = 1 << 20


@pytest.fixture
def root(new_path):
    folder = new_path(".web")
    folder.mkdir()
    return folder


@pytest.fixture
def serve(network, root):
    def start(files, directives=""):
        for name, source in files.items():
            shutil.copyfile(source, root / name)
        return network.nginx(root, directives)

    return start


def next_request(nginx):
    return nginx.expect(r"(?m)^> \S+ (.*)\n")[1].strip()


@pytest.fixture
def http_boot(boot, network):
    def start(uri, *dnsmasq_options, version=4, **options):
        (offer_boot_file if version == 4 else offer_boot_file6)(network, uri, *dnsmasq_options)
        return boot_over_http(boot(**network.machine_options, **options), version)

    return start


@pytest.fixture
def checked_disk(fat_disk):
    """Makes a disk whose GRUB prints the hash of a large file on it. Gives both."""

    def make(size):
        payload = random.randbytes(size)
        files = grub_and_linux("")
        del files["vmlinuz"], files["initrd"]
        files |= {"EFI/BOOT/grub.cfg": "sha256sum /payload\n", "payload": payload}
        return fat_disk(files, size_mib=size // MIB + 8), hashlib.sha256(payload).hexdigest()

    return make


@pytest.mark.parametrize(
    "version, host",
    [(4, "192.168.77.1"), (4, "boot.test"), (4, "10.9.9.9"),
     (6, "[fd77::1]"), (6, "boot.test"), (6, "[fd99::9]")],
)  # fmt: skip
def test_an_image_boots(network, serve, http_boot, version, host):
    for beyond_the_link in ("10.9.9.9/32", "fd99::9/128"):
        network.run("ip", "address", "add", beyond_the_link, "dev", "lo")
    web = serve({"a.efi": image_path("Hello")})
    name = "--host-record=boot.test,192.168.77.1,fd77::1"
    machine = http_boot(f"http://{host}/a.efi", name, version=version)
    for line in (
        "Station IP address is 192.168.77.50\n"
        if version == 4
        else "Station IPv6 address is FD77:0:0:0:0:0:0:50\n",
        f"URI: http://{host}/a.efi\n",
        f"File Size: {os.path.getsize(image_path('Hello'))} Bytes\n",
        "Downloading...100%",
        HELLO,
    ):
        machine.expect(line)
    assert next_request(web) == f"HEAD /a.efi 200 {AGENT}"
    assert next_request(web) == f"GET /a.efi 200 {AGENT}"


def add_option(machine, description):
    """Puts the path of the IPv4 child, with any URI that it has learned, first in the order."""
    child = re.search(r"(?m)^ *(\w+): ", machine.run("dh -p LoadFile"))[1]
    machine.run(f"bcfg boot addh 0 {child} {description}")


def test_a_proxy_may_name_the_boot_file(network, boot, serve):
    web = serve({"a.efi": image_path("Hello")})
    offer_boot_file(network, None)
    offer_boot_file_by_proxy(network, f"{SERVER}/a.efi")
    machine = boot_over_http(boot(**network.machine_options))
    for line in ("Station IP address is 192.168.77.50", f"URI: {SERVER}/a.efi", HELLO):
        machine.expect(line)
    assert next_request(web) == f"HEAD /a.efi 200 {AGENT}"


def test_an_option_with_a_uri_boots_from_a_plain_lease(network, boot, serve, http_boot):
    uri = "http://10.0.2.2/a.efi"
    network.run("ip", "address", "add", "10.0.2.2/32", "dev", "lo")
    first = http_boot(uri)
    add_option(first, "Mine")
    first.close()

    serve({"a.efi": image_path("Hello")})
    second = boot(variables=first.variables, nics=["user"], prefix=network.prefix)
    for line in ("Station IP address is 10.0.2.15", f"URI: {uri}", HELLO):
        second.expect(line)


@pytest.mark.parametrize(
    "version, host, station",
    [(4, "192.168.77.1", "IP address is 192.168.77.50"),
     (6, "[fd77::1]", "IPv6 address is FD77:0:0:0:0:0:0:50")],
)  # fmt: skip
def test_the_form_adds_an_option_that_boots_from_a_plain_lease(
    network, shell, serve, version, host, station
):
    only_8080 = "listen [::]:8080 ipv6only=off; if ($server_port != 8080) { return 404; }"
    web = serve({"a.efi": image_path("Hello")}, only_8080)
    if version == 4:
        offer_boot_file(network, None)
    else:
        network.dnsmasq("--enable-ra", leases=f"{STATION6},{STATION6},64")
    session = shell({"form.efi": Image("ShowForm")}, **network.machine_options)
    session.machine.send_line("form 4d20583a-7765-4e7a-8a67-dcde74ee3ec5")
    setup = SetupScreen(session.machine).expect_title("HTTP Boot Configuration")
    assert setup.value("Input the description") == "UEFI HTTP"
    setup.fill("Boot URI", f"ftp://{host}/a.efi", message="ERROR: Unsupported URI!")
    setup.fill("Input the description", "From the form")
    setup.pick("Internet Protocol", f"IP{version}")
    setup.fill("Boot URI", f"HTTP://{host}:8080/a.efi")
    setup.save()
    session.machine.send(Key.ESC)
    session.machine.expect_prompt()

    assert session.machine.boot_descriptions()[-1] == "From the form"
    boot_over_http(session.machine, version, "From the form")
    for line in (f"Station {station}", f"URI: http://{host}:8080/a.efi", HELLO):
        session.machine.expect(line)
    assert next_request(web) == f"HEAD /a.efi 200 {AGENT}"


def test_a_vlan_has_an_option_of_its_own(network, shell, serve):
    network.add_vlan(100, "192.168.88.1/24")
    serve({"a.efi": image_path("Hello")})
    network.dnsmasq(
        "--dhcp-option=60,HTTPClient", "--dhcp-boot=http://192.168.88.1/a.efi",
        leases="192.168.88.50,192.168.88.50,255.255.255.0",
    )  # fmt: skip
    session = shell({"form.efi": Image("ShowForm")}, **network.machine_options)
    session.machine.send_line("form d79df6b0-ef44-43bd-9797-43e93bcf5fa8")
    setup = SetupScreen(session.machine).expect_title("VLAN Configuration")
    setup.enter("Enter Configuration Menu")
    setup.fill("VLAN ID", "100")
    setup.enter("Add VLAN")
    setup.back()
    session.machine.send(Key.ESC)
    session.machine.expect_prompt()

    session.machine.qmp("system_reset")
    session.machine.enter_shell()
    boot_over_http(session.machine, description="UEFI HTTPv4 (MAC:525400123456 VLAN100)")
    for line in ("Station IP address is 192.168.88.50", "URI: http://192.168.88.1/a.efi", HELLO):
        session.machine.expect(line)


def test_the_dhcp_server_learns_who_asks_once(network, boot, serve):
    serve({"a.efi": image_path("Hello")})
    uuid = "00112233-4455-6677-8899-aabbccddeeff"
    tags = ["--dhcp-match=set:x64,93,16", "--dhcp-match=set:undi,94,01:03:00"]
    tags += ["--dhcp-match=set:uuid,97,00:33:22:11:00:55:44:77:66:88:99:aa:bb:cc:dd:ee:ff"]
    dnsmasq = offer_boot_file(network, f"{SERVER}/a.efi", *tags)
    machine = boot_over_http(boot(arguments=["-uuid", uuid], **network.machine_options))
    dnsmasq.expect("vendor class: HTTPClient:Arch:00016:UNDI:003000\n")
    assert {"x64", "undi", "uuid"} <= set(dnsmasq.expect("tags: (.*)\n")[1].split(", "))
    machine.expect(HELLO)
    exchange = ["DHCPDISCOVER", "DHCPOFFER", "DHCPREQUEST", "DHCPACK"]
    assert re.findall(r"DHCP[A-Z]+", dnsmasq.log) == exchange  # the download did not start anew


@pytest.mark.parametrize(
    "directives, requests",
    [
        ("if ($request_method = HEAD) { return 405; }", ["HEAD 405", "GET 200", "GET 200"]),
        ("ssi on; ssi_types *;", ["HEAD 200", "GET 200"]),
    ],
    ids=["no HEAD", "chunked"],
)
def test_a_disk_is_known_by_its_type_however_it_is_sent(
    serve, http_boot, checked_disk, directives, requests
):
    disk, digest = checked_disk(2 * MIB)
    web = serve({"disk": disk}, f"default_type application/vnd.efi-img; {directives}")
    http_boot(f"{SERVER}/disk").expect(digest)
    # A chunked answer to the size query is kept, and not asked for again.
    expected = [f"{request.replace(' ', ' /disk ')} {AGENT}" for request in requests]
    for request in expected:  # nginx logs a request once it has answered it
        web.expect(f"> \\S+ {re.escape(request)}")
    made = [line.strip() for line in re.findall(r"(?m)^> \S+ (.*)$", web.log)]
    assert made == expected


@pytest.mark.parametrize("kind", ["img", "iso"])
def test_linux_boots_from_a_downloaded_disk_and_finds_it(
    serve, http_boot, fat_disk, new_path, kind
):
    script = """
    modprobe -a nfit nd_pmem
    until [ -b /dev/pmem0 ]; do usleep 10000; done
    sha256sum /dev/pmem0
    """
    volume = fat_disk(grub_and_linux(script), size_mib=30)
    image = volume.path if kind == "img" else make_iso(new_path(".iso"), volume)
    serve({f"a.{kind}": image})
    output = guest_output(http_boot(f"{SERVER}/a.{kind}"))
    assert hashlib.sha256(image.read_bytes()).hexdigest() in output


@pytest.mark.parametrize("loader", ["BOOTX64.EFI", "NONE.EFI"])
def test_a_disk_that_does_not_boot_gives_its_memory_back(
    network, boot, serve, fat_disk, new_path, loader
):
    # Outside a shell the probe returns an error. Memory holds this CD only once.
    volume = fat_disk({f"EFI/BOOT/{loader}": image_path("ShellProbe")}, size_mib=44)
    serve({"a.iso": make_iso(new_path(".iso"), volume)})
    offer_boot_file(network, f"{SERVER}/a.iso")
    machine = boot(memory=128, **network.machine_options)
    for name in "abc":
        add_option(machine, name)
    machine.qmp("system_reset")
    for name in "cba":
        machine.expect("Downloading...100%")
        machine.expect(f"({name}) did not boot")
    assert "BlockIO" not in machine.run("dh")


def relay_with_one_cut(network, port, after, then):
    """Passes connections on to nginx. The first stops passing on what comes back when `after`
    bytes have, and hands its client's socket to `then`."""
    listener = network.socket()
    listener.bind((network.HOST, port))
    listener.listen()

    def copy(source, destination, limit=1 << 62, then=lambda: None):
        with contextlib.suppress(OSError):
            while limit and (data := source.recv(min(limit, 1 << 16))):
                destination.sendall(data)
                limit -= len(data)
            then()

    def accept():
        cut = True
        with contextlib.suppress(OSError):
            while client := listener.accept()[0]:
                server = network.socket()
                server.connect((network.HOST, 80))
                stall = (after, lambda client=client: then(client)) if cut else ()
                for arguments in ((client, server), (server, client, *stall)):
                    threading.Thread(target=copy, args=arguments, daemon=True).start()
                cut = False

    threading.Thread(target=accept, daemon=True).start()


@pytest.mark.parametrize(
    "close, changed", [(False, False), (False, True), (True, False)],
    ids=["stall", "changed", "close"],
)  # fmt: skip
def test_a_cut_download_resumes_unless_the_file_changed(
    network, root, serve, http_boot, checked_disk, close, changed
):
    def cut(client):
        if changed:
            os.utime(root / "a.img", (1, 1))
        if close:
            client.shutdown(socket.SHUT_WR)

    disk, digest = checked_disk(2 * MIB)
    web = serve({"a.img": disk})
    relay_with_one_cut(network, 8080, MIB, cut)
    machine = http_boot(f"{SERVER}:8080/a.img")
    machine.expect("Client Error: 412 Precondition Failed" if changed else digest)

    while "bytes=" not in (request := next_request(web)):
        pass
    resumed = rf'GET /a.img {412 if changed else 206} {AGENT} bytes=104\d+-(\d+) ".*"'
    assert int(re.fullmatch(resumed, request)[1]) == os.path.getsize(disk) - 1


def test_a_disk_arrives_whole_over_a_lossy_link(lose, serve, http_boot, checked_disk):
    lose(2)
    disk, digest = checked_disk(24 * MIB)
    serve({"a.img": disk})
    http_boot(f"{SERVER}/a.img").expect(digest)


def test_a_disk_may_take_most_of_the_memory(serve, http_boot, fat_disk):
    serve({"a.img": fat_disk({"EFI/BOOT/BOOTX64.EFI": image_path("Hello")}, size_mib=160)})
    http_boot(f"{SERVER}/a.img", memory=256).expect(HELLO)


NO_SIZE = "Error: Could not retrieve NBP file size from HTTP server."
NO_HTTPS = "Error: HTTPS is not supported on this platform."
NOT_FOUND = "Client Error: 404 Not Found"


@pytest.mark.parametrize(
    "uri, lines",
    [
        (f"{SERVER}/no.efi", [NOT_FOUND, NOT_FOUND, NO_SIZE, "Error: Unexpected network error."]),
        (f"{SERVER}/old.efi", [f"New Location: {SERVER}/a.efi", "301 Moved Permanently", NO_SIZE]),
        ("ftp://192.168.77.1/a.efi", ["Error: Invalid URI address.", NO_SIZE]),
        ("https://192.168.77.1:80/a.efi", [NO_HTTPS]),
        (f"{SERVER}/a", [NO_SIZE, "Error: Unexpected network error."]),
    ],
    ids=["missing", "moved", "ftp", "https", "of no kind"],
)
def test_a_failure_is_explained_and_the_next_option_boots(serve, http_boot, uri, lines):
    files = {name: image_path("Hello") for name in ("a.efi", "a")}
    serve(files, "location /old.efi { return 301 /a.efi; }")
    machine = http_boot(uri)
    for line in lines:
        machine.expect(line)
    machine.enter_shell()
    assert HELLO not in machine.text


@pytest.mark.parametrize(
    "uri, line",
    [(f"{SERVER}/he llo.efi", f"Error: The boot URI {SERVER}/he llo.efi cannot be used."),
     ("https://192.168.77.1/a.efi", NO_HTTPS)],
    ids=["blank", "https"],
)  # fmt: skip
def test_a_uri_from_the_form_that_cannot_be_used_is_not_asked_for(
    network, shell, serve, uri, line
):
    web = serve({"a.efi": image_path("Hello")})
    offer_boot_file(network, None)
    session = shell({"form.efi": Image("ShowForm")}, **network.machine_options)
    session.machine.send_line("form 4d20583a-7765-4e7a-8a67-dcde74ee3ec5")
    setup = SetupScreen(session.machine).expect_title("HTTP Boot Configuration")
    setup.fill("Input the description", "From the form")
    setup.fill("Boot URI", uri)
    setup.save()
    session.machine.send(Key.ESC)
    session.machine.expect_prompt()

    put_first(session.machine, "From the form")
    session.machine.qmp("system_reset")
    session.machine.expect(line)
    session.machine.expect("(From the form) did not boot")
    assert NO_SIZE not in session.machine.text
    assert ">" not in web.log


TOO_LARGE = "There is too little memory for the boot option's file of {} bytes."
NO_IMAGE = "The boot option names no bootable image."


@pytest.mark.parametrize(
    "name, size, cause",
    [("a.efi", 8 << 30, TOO_LARGE), ("a.img", 240 * MIB, TOO_LARGE),
     ("a.efi", 300_000, NO_IMAGE), ("a.img", 300_000, NO_IMAGE)],
    ids=["large image", "large disk", "no image", "no disk"],
)  # fmt: skip
def test_a_file_that_cannot_boot_says_why(network, root, http_boot, name, size, cause):
    with open(root / name, "wb") as file:
        if size > MIB:
            file.truncate(size)  # nobody reads it
        else:
            file.write(random.randbytes(size))
    web = network.nginx(root)
    machine = http_boot(f"{SERVER}/{name}", memory=256)
    machine.expect("did not boot")
    machine.expect(f"\n  {cause.format(size)}\n")
    expected = ["HEAD"] if size > MIB else ["HEAD", "GET"]
    for method in expected:  # nginx logs a request once it has answered it
        web.expect(f"> \\S+ {method} ")
    assert re.findall(r"(?m)^> \S+ (\S+)", web.log) == expected


def test_the_boot_manager_says_why_a_file_cannot_boot(network, root, http_boot):
    with open(root / "a.efi", "wb") as file:
        file.truncate(8 << 30)
    network.nginx(root)
    machine = http_boot(f"{SERVER}/a.efi", memory=256)
    machine.expect("did not boot")
    machine.enter_shell()
    setup = SetupScreen.from_shell(machine)
    setup.enter("Boot Manager")
    setup.leave_by("UEFI HTTPv4")
    machine.expect(TOO_LARGE.format(8 << 30))
    machine.expect("Press any key to continue...")


def test_the_report_of_a_downloaded_file_that_does_not_boot_starts_a_line(network, root, http_boot):
    (root / "a.efi").write_bytes(random.randbytes(300_000))
    network.nginx(root)
    machine = http_boot(f"{SERVER}/a.efi")
    machine.expect(re.compile(r"Downloading\.\.\.100%\nBoot\w{4} \(.*\) did not boot"))
    machine.enter_shell()
    setup = SetupScreen.from_shell(machine)
    setup.enter("Boot Manager")
    setup.leave_by("UEFI HTTPv4")
    machine.expect(re.compile(r"Downloading\.\.\.100%\n" + re.escape(NO_IMAGE)))


def test_a_link_that_is_down_is_reported(http_boot):
    machine = http_boot("ftp://nowhere/")
    machine.enter_shell()
    machine.monitor("set_link net0 off")
    machine.qmp("system_reset")
    machine.expect("Error: Could not detect network connection.")
