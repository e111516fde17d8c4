"""Linux suspends to RAM, and wakes through the firmware."""

import pytest

from harness import Image, grub_and_linux, guest_output

SLEEP_TWICE = """
modprobe -a virtio_pci virtio_blk
grep 'Non-volatile' /proc/iomem
head -c 32M /dev/urandom > /tmp/data
for round in 1 2 3; do
    echo sum $(cat /tmp/data | md5sum) $(head -c 1M /dev/vda | md5sum) $(nproc)
    test $round = 3 || echo mem > /sys/power/state
done
"""


@pytest.mark.parametrize("chipset", ["q35", "pc"])
def test_linux_wakes_twice_with_its_memory_and_devices(boot, fat_disk, chipset):
    disk = fat_disk(grub_and_linux(SLEEP_TWICE))
    machine = boot(rom="firmware-s3", s3=True, chipset=chipset, cpus=2, disks=[disk])
    for _ in range(2):
        machine.expect_event("SUSPEND")
        machine.qmp("system_wakeup")

    output = guest_output(machine)
    sums = [line for line in output.splitlines() if line.startswith("sum")]
    assert sums == [sums[0]] * 3 and sums[0].endswith(" 2")
    assert "0ff60000-0fffffff : ACPI Non-volatile Storage" in output


@pytest.mark.parametrize("chipset", ["q35", "pc"])
def test_a_32_bit_waking_vector_runs_in_protected_mode_without_paging(shell, chipset):
    session = shell({"probe.efi": Image("DxeProbe")}, rom="firmware-s3", s3=True, chipset=chipset)
    session.machine.send_line("probe sleep-32")
    session.machine.expect_event("SUSPEND")
    session.machine.qmp("system_wakeup")
    session.machine.expect("W001\n")
