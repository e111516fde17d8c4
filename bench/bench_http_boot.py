"""HTTP boot must download at least as fast as QEMU's legacy BIOS with its network ROM, and as fast
after a reset or another image as in a fresh QEMU."""

import contextlib
import functools
import random

import pytest
from figures import Figure, ratios, rounds
from harness import Machine, Network, QemuMachine, SetupScreen
from harness.paths import empty_variables
from harness.http_boot import automatic_option, offer_boot_file, put_first

SIZE_MIB = 128
MEMORY_MIB = 512
# A download's rate moves by a tenth from one run of QEMU to the next, and a ratio of two of them
# by more, so each network figure is the median of nine rounds.
ROUNDS = 9
SERVER = f"http://{Network.HOST}"
# The host backs all of a machine's memory before it starts. Otherwise the first write to each page
# waits for the host to find one, which it does at a pace of its own: a fresh download's rate moved
# by a fifth from one run to the next, and by a tenth with the memory backed.
BACKED = ("-mem-prealloc",)

# What ran before, in this run of QEMU, must not slow the download. A reset keeps QEMU's
# translations of the code that ran before it, and the new boot pays for those that its images are
# loaded over; the download itself writes to no page that held code, and QEMU drops no translation
# while it runs.
SHARE_OF_FRESH_RATE = 0.9


def machine_with(network, variables):
    return QemuMachine(
        variables=variables, memory=MEMORY_MIB, arguments=BACKED, **network.machine_options
    )


def new_machine(network, folder):
    offer_boot_file(network, f"{SERVER}/a.img")
    return machine_with(network, empty_variables(folder / "variables.rom"))


def fresh(network, folder):
    """The option goes first in one run of QEMU, and the download is timed in the next."""
    with new_machine(network, folder) as machine:
        put_first(machine, automatic_option())
    return machine_with(network, folder / "variables.rom")


def after_reset(network, folder):
    machine = new_machine(network, folder)
    put_first(machine, automatic_option())
    machine.send_line("reset")
    return machine


def from_boot_manager(network, folder):
    """The shell ran, and was left for the front page."""
    machine = new_machine(network, folder)
    setup = SetupScreen.from_shell(machine.enter_shell())
    setup.enter("Boot Manager")
    setup.leave_by(automatic_option())
    return machine


def yardstick(network, folder):
    (folder / "script").write_text(f"#!ipxe\nimgfetch {SERVER}/a.img\n")
    network.dnsmasq(f"--dhcp-boot={SERVER}/script")
    return Machine([
        *network.prefix, "qemu-system-x86_64", "-M", "q35,graphics=off", "-m", str(MEMORY_MIB),
        "-nodefaults", "-display", "none", "-serial", "stdio", "-boot", "n",
        "-netdev", f"{network.nic.backend},id=net",
        "-device", "virtio-net-pci,netdev=net,disable-legacy=on,romfile=pxe-virtio.rom", *BACKED,
    ])  # fmt: skip


def speed(start, folder):
    """In MiB/s, by nginx's clock."""
    with contextlib.closing(Network()) as network:
        nginx = network.nginx(folder)
        with start(network, folder):
            return SIZE_MIB / float(nginx.expect(r"> (\S+) GET /a.img 200")[1])


def speeds(ways, folder, count=ROUNDS):
    """Each way's speeds, over rounds that take the ways in turn."""
    return rounds(count, *(functools.partial(speed, way, folder) for way in ways))


@pytest.mark.network
def test_the_download_keeps_up(tmp_path):
    (tmp_path / "a.img").write_bytes(random.randbytes(SIZE_MIB << 20))
    ways = (fresh, after_reset, from_boot_manager, yardstick)
    own, reset, manager, other = speeds(ways, tmp_path)
    (tmp_path / "a.img").unlink()
    against_other = ratios(own, other)
    reset_share, manager_share = ratios(reset, own), ratios(manager, own)
    print(f"\nHTTP boot: {Figure(own):.0f} MiB/s, {against_other:.2f} times the yardstick's")
    print(f"after a reset: {Figure(reset):.0f} MiB/s, {reset_share:.2f} of the fresh rate")
    print(
        f"from the boot manager: {Figure(manager):.0f} MiB/s, {manager_share:.2f} of the fresh rate"
    )
    assert against_other.median >= 1
    assert min(reset_share.median, manager_share.median) >= SHARE_OF_FRESH_RATE


LOSS_PERCENT = 2
LEAST_LOSSY_RATIO = 0.75


def over_a_lossy_link(percent):
    """Starts a fresh one over a link that loses that share of the frames in each direction."""

    def start(network, folder):
        network.lose(percent)
        return fresh(network, folder)

    return start


@pytest.mark.network
@pytest.mark.lose
def test_the_download_keeps_most_of_its_pace_through_loss(tmp_path):
    (tmp_path / "a.img").write_bytes(random.randbytes(SIZE_MIB << 20))
    # To lose single frames the host sends them without segmentation offload, which costs the
    # emulator more than the loss costs the download; so the loss is measured against the same link
    # with none of its frames lost.
    ways = (over_a_lossy_link(LOSS_PERCENT), over_a_lossy_link(0))
    lossy, clean = speeds(ways, tmp_path)
    (tmp_path / "a.img").unlink()
    kept = ratios(lossy, clean)
    print(
        f"\nHTTP boot at {LOSS_PERCENT}% loss: {Figure(lossy):.0f} MiB/s, {kept:.2f} times its rate"
        " over the same link with none lost"
    )
    assert kept.median >= LEAST_LOSSY_RATIO
