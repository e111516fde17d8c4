"""dnsmasq as the server of an HTTP boot, and a machine that tries one.

network.nginx(folder)
offer_boot_file(network, "http://192.168.77.1/a.efi")
machine = boot_over_http(boot(**network.machine_options))
"""

import re

STATION, STATION6 = "192.168.77.50", "fd77::50"


def offer_boot_file(network, uri, *options):
    """Starts dnsmasq for a boot over IPv4."""
    boot_file = ["--dhcp-option=60,HTTPClient", f"--dhcp-boot={uri}"] if uri else []
    return network.dnsmasq(*boot_file, *options, leases=f"{STATION},{STATION},255.255.255.0")


def offer_boot_file6(network, uri, *options):
    """The same over IPv6. The "xx" fills the place of the enterprise number."""
    boot_file = [f"--dhcp-option=option6:59,{uri}", "--dhcp-option=option6:16,xx,HTTPClient"]
    return network.dnsmasq("--enable-ra", *boot_file, *options, leases=f"{STATION6},{STATION6},64")


def boot_over_http(machine, version=4, description=None):
    """Puts the automatic option first, from the shell, and resets the machine."""
    descriptions = re.findall(r"Desc +- (.*)", machine.run("bcfg boot dump"))
    position = descriptions.index(description or f"UEFI HTTPv{version} (MAC:525400123456)")
    machine.run(f"bcfg boot mv {position:x} 0")
    machine.qmp("system_reset")
    machine.expect(f">>Start HTTP Boot over IPv{version}")
    return machine
