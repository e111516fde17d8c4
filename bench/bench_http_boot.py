"""HTTP boot must download at least as fast as QEMU's legacy BIOS with its network ROM."""

import contextlib
import random
import statistics

from harness import Machine, Network, QemuMachine
from harness.paths import empty_variables
from harness.http_boot import automatic_option, offer_boot_file, put_first

SIZE_MIB = 128
MEMORY_MIB = 512
TRIES = 5
SERVER = f"http://{Network.HOST}"


def ours(network, folder):
    """The option goes first in one run of QEMU, and the download is timed in a fresh one, as the
    yardstick's is: after a reset QEMU keeps its translations of the code that ran before, and
    writes to the pages that held it take its slow path."""
    offer_boot_file(network, f"{SERVER}/a.img")
    variables = empty_variables(folder / "variables.rom")
    with QemuMachine(variables=variables, memory=MEMORY_MIB, **network.machine_options) as machine:
        put_first(machine, automatic_option())
    return QemuMachine(variables=variables, memory=MEMORY_MIB, **network.machine_options)


def yardstick(network, folder):
    (folder / "script").write_text(f"#!ipxe\nimgfetch {SERVER}/a.img\n")
    network.dnsmasq(f"--dhcp-boot={SERVER}/script")
    return Machine([
        *network.prefix, "qemu-system-x86_64", "-M", "q35,graphics=off", "-m", str(MEMORY_MIB),
        "-nodefaults", "-display", "none", "-serial", "stdio", "-boot", "n",
        "-netdev", f"{network.nic.backend},id=net",
        "-device", "virtio-net-pci,netdev=net,disable-legacy=on,romfile=pxe-virtio.rom",
    ])  # fmt: skip


def speed(start, folder):
    """In MiB/s, by nginx's clock."""
    with contextlib.closing(Network()) as network:
        nginx = network.nginx(folder)
        with start(network, folder):
            return SIZE_MIB / float(nginx.expect(r"> (\S+) GET /a.img 200")[1])


def test_the_download_keeps_up(tmp_path):
    (tmp_path / "a.img").write_bytes(random.randbytes(SIZE_MIB << 20))
    rounds = [(speed(ours, tmp_path), speed(yardstick, tmp_path)) for _ in range(TRIES)]
    (tmp_path / "a.img").unlink()
    own, other = map(statistics.median, zip(*rounds))
    print(f"\nHTTP boot: {own:.0f} MiB/s, {own / other:.1f} times the yardstick's {other:.0f}")
    assert own >= other


LOSS_PERCENT = 2
LEAST_LOSSY_RATIO = 0.75


def through_loss(network, folder):
    """Ours, with that share of the frames lost in each direction."""
    network.lose(LOSS_PERCENT)
    return ours(network, folder)


def test_the_download_keeps_most_of_its_pace_through_loss(tmp_path):
    (tmp_path / "a.img").write_bytes(random.randbytes(SIZE_MIB << 20))
    rounds = [(speed(through_loss, tmp_path), speed(ours, tmp_path)) for _ in range(TRIES)]
    (tmp_path / "a.img").unlink()
    lossy, clean = map(statistics.median, zip(*rounds))
    ratio = lossy / clean
    print(
        f"\nHTTP boot at {LOSS_PERCENT}% loss: {lossy:.0f} MiB/s, {ratio:.2f} times its {clean:.0f}"
    )
    assert lossy >= LEAST_LOSSY_RATIO * clean
