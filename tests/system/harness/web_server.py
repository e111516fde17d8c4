"""nginx and dnsmasq as the servers of an HTTP boot.

web = WebServer(network, tmp_path, {"a.efi": image_path("Hello")})
offer_boot_file(network, "http://192.168.77.1/a.efi")
machine = boot_over_http(boot(**network.machine_options))
"""

import os
import re
import shutil

STATION, STATION6 = "192.168.77.50", "fd77::50"

CONFIGURATION = """
daemon off; master_process off; user root; pid nginx.pid; error_log stderr notice;
events {{}}
http {{
    log_format short escape=none
        '> $request_method $uri $status $http_user_agent $http_range $http_if_match';
    access_log /dev/stdout short;
    client_body_temp_path .; proxy_temp_path .; fastcgi_temp_path .;
    uwsgi_temp_path .; scgi_temp_path .;
    sendfile on;
    server {{ listen 80; listen [::]:80; root files; {directives} }}
}}
"""


class WebServer:
    """Serves `files`, each bytes or a path, on port 80. `directives` go into nginx's server block.

    root  the folder that is served
    """

    def __init__(self, network, folder, files, directives=""):
        self.root = folder / "files"
        self.root.mkdir()
        for name, content in files.items():
            if isinstance(content, bytes):
                (self.root / name).write_bytes(content)
            else:
                shutil.copyfile(os.fspath(content), self.root / name)
        (folder / "nginx.conf").write_text(CONFIGURATION.format(directives=directives))
        self._nginx = network.start("nginx", "-p", folder, "-c", "nginx.conf", "-e", "stderr")
        self._nginx.expect("using the .* event method")

    def next_request(self):
        """Method, path, status, user agent, range and entity tag, with single blanks."""
        __tracebackhide__ = True
        return " ".join(self._nginx.expect(r"(?m)^> (.*)\n")[1].split())


def offer_boot_file(network, uri, *options):
    """Starts dnsmasq for a boot over IPv4."""
    boot_file = ["--dhcp-option=60,HTTPClient", f"--dhcp-boot={uri}"] if uri else []
    return network.dnsmasq(*boot_file, *options, leases=f"{STATION},{STATION},255.255.255.0")


def offer_boot_file6(network, uri, *options):
    """The same over IPv6. The "xx" fills the place of the enterprise number."""
    boot_file = [f"--dhcp-option=option6:59,{uri}", "--dhcp-option=option6:16,xx,HTTPClient"]
    return network.dnsmasq("--enable-ra", *boot_file, *options, leases=f"{STATION6},{STATION6},64")


def boot_over_http(machine, version=4):
    """Puts the automatic option first, from the shell, and resets the machine."""
    descriptions = re.findall(r"Desc +- (.*)", machine.run("bcfg boot dump"))
    position = descriptions.index(f"UEFI HTTPv{version} (MAC:525400123456)")
    machine.run(f"bcfg boot mv {position:x} 0")
    machine.qmp("system_reset")
    machine.expect(f">>Start HTTP Boot over IPv{version}")
    return machine
