"""Makes build/guest, what the tests boot: GRUB, Debian's cloud kernel and a small initramfs; and
in build/guest/debian, Debian's own kernel and an initramfs of its modules, for Debian's own GRUB.

The kernels and BusyBox are downloaded and unpacked, not installed.
"""

import re
import shutil
import stat
import subprocess
import tempfile
from pathlib import Path

GUEST = Path(__file__).resolve().parent.parent / "build/guest"
GRUB, KERNEL, INITRAMFS = GUEST / "grubx64.efi", GUEST / "vmlinuz", GUEST / "initramfs"
DEBIAN = GUEST / "debian"
DEBIAN_GRUB = Path("/usr/lib/grub/x86_64-efi/monolithic/grubx64.efi")
DEBIAN_KERNEL, DEBIAN_INITRAMFS = DEBIAN / "vmlinuz", DEBIAN / "initramfs"

GRUB_MODULES = """normal fat iso9660 part_gpt part_msdos linux echo halt lsefi lsefimmap lsefisystab
    hashsum gcry_sha256"""
KERNEL_MODULES = "virtio_pci virtio_blk virtio_net efivarfs nfit nd_pmem iscsi_ibft"
PROGRAMS = ["/usr/bin/efibootmgr", "/usr/sbin/dmidecode"]

BEGIN, END = "== guest script begins ==", "== guest script ends =="
INIT = f"""#!/bin/busybox sh
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
modprobe efivarfs && mount -t efivarfs efivarfs /sys/firmware/efi/efivars
echo "{BEGIN}"
sh /script
echo "{END}"
stty -echo # which waits until the output is sent
poweroff -f
"""


def _run(*command, **options):
    return subprocess.run(command, check=True, capture_output=True, text=True, **options).stdout


CPIO_MAGIC = "070701"  # the "new" ASCII format, which Linux unpacks


def cpio(entries):
    """An initramfs of (name, mode, contents). Several may simply be joined."""
    archive = b""
    for number, (name, mode, data) in enumerate([*entries, ("TRAILER!!!", 0, b"")], 1):
        fields = [number, mode, 0, 0, 1, 0, len(data), 0, 0, 0, 0, len(name) + 1, 0]
        header = CPIO_MAGIC + "".join(f"{field:08x}" for field in fields) + name + "\0"
        for part in (header.encode(), data):
            archive += part + bytes(-len(part) % 4)
    return archive


def initramfs(script, base=INITRAMFS):
    """One that runs the shell script, and then powers off."""
    return cpio([("script", stat.S_IFREG | 0o644, script.encode())]) + base.read_bytes()


def _unpack_packages(folder, kernel_package):
    def download():
        needs = _run("apt-cache", "depends", kernel_package)
        kernel = re.search(r"Depends: (linux-image-\S+)", needs)[1]
        _run("apt-get", "download", kernel, "busybox-static", cwd=folder)

    try:
        download()
    except (subprocess.CalledProcessError, TypeError):
        subprocess.run(["apt-get", "update", "-qq"], check=False)  # the lists were absent or stale
        download()
    for package in folder.glob("*.deb"):
        _run("dpkg-deb", "--extract", package, folder)


def _copy(source, target):
    target.parent.mkdir(parents=True, exist_ok=True)
    shutil.copy(source, target)


def _copy_modules(unpacked, root):
    modules = {file.stem.replace("-", "_"): file for file in unpacked.rglob("*.ko")}
    wanted = KERNEL_MODULES.split()
    for name in wanted:
        _copy(modules[name], root / modules[name].relative_to(unpacked))
        needs = re.search(rb"\0depends=([^\0]*)", modules[name].read_bytes())[1].decode()
        wanted += [n for n in needs.replace("-", "_").split(",") if n and n not in wanted]
    version = next((root / "lib/modules").iterdir()).name
    _run(root / "bin/busybox", "depmod", "-b", root, version)


def _build_root(unpacked, root):
    _copy(unpacked / "bin/busybox", root / "bin/busybox")
    for program in PROGRAMS:
        _copy(program, root / "bin" / Path(program).name)
        for library in re.findall(r"/\S+", _run("ldd", program)):
            _copy(library, root / library.lstrip("/"))
    _copy_modules(unpacked, root)
    for folder in ("proc", "sys", "dev", "tmp"):
        (root / folder).mkdir()
    (root / "init").write_text(INIT)
    (root / "init").chmod(0o755)


def _make_guest(kernel_package, kernel, initramfs):
    with tempfile.TemporaryDirectory() as scratch:
        unpacked, root = Path(scratch, "packages"), Path(scratch, "root")
        unpacked.mkdir()
        _unpack_packages(unpacked, kernel_package)
        shutil.copy(next(unpacked.glob("boot/vmlinuz-*")), kernel)
        _build_root(unpacked, root)
        entries = [
            (str(file.relative_to(root)), file.stat().st_mode, file.read_bytes() if file.is_file() else b"")
            for file in sorted(root.rglob("*"))
        ]
        initramfs.write_bytes(cpio(entries))


def debian():
    """Debian's own kernel, which asks for more memory in one piece than the cloud kernel."""
    DEBIAN.mkdir(parents=True, exist_ok=True)
    _make_guest("linux-image-amd64", DEBIAN_KERNEL, DEBIAN_INITRAMFS)


def main():
    GUEST.mkdir(parents=True, exist_ok=True)
    _run("grub-mkimage", "-O", "x86_64-efi", "-p", "/EFI/BOOT", "-o", GRUB, *GRUB_MODULES.split())
    _make_guest("linux-image-cloud-amd64", KERNEL, INITRAMFS)
    debian()


if __name__ == "__main__":
    main()
