"""The build's configure on a machine that lacks some of what it takes from the system. The test
points it at a folder of its own, laid out as /usr, with links to this machine's tools but those
that it leaves out."""

import subprocess
from pathlib import Path

import pytest

from harness import ROOT

HEADERS = "lib/gcc/x86_64-w64-mingw32"
COMMON = ["bin/python3", "bin/ninja", "bin/iasl", "bin/clang++", "bin/clang"]
NEEDED = {
    "firmware": [*COMMON, "bin/llvm-ar", "bin/llvm-ranlib", "bin/lld-link", HEADERS],
    "linux": [*COMMON, "bin/ld.lld", "include/gtest", "include/gmock"],
}


def system_without(folder, board, *left_out):
    for path in NEEDED[board]:
        if path not in left_out:
            add(folder, path)
    return folder


def add(system, path):
    (system / path).parent.mkdir(parents=True, exist_ok=True)
    (system / path).symlink_to(Path("/usr", path))


def configure(build, system, board):
    command = ["cmake", "-G", "Ninja", "-S", ROOT, "-B", build, f"-DKESTRY_BOARD={board}"]
    command += [f"-DKESTRY_SYSTEM={system}", "--log-level=WARNING"]
    return subprocess.run(command, capture_output=True, text=True)


@pytest.mark.parametrize(
    "board, left_out, named",
    [
        ("firmware", [HEADERS], "the MinGW C++ headers (g++-mingw-w64-x86-64-win32)"),
        ("firmware", ["bin/lld-link", "bin/iasl"], "iasl (acpica-tools) and lld-link (lld)"),
        ("linux", ["bin/ninja", "include/gtest"],
         "ninja (ninja-build) and GoogleTest (libgtest-dev)"),
    ],
)
def test_a_configure_names_what_is_missing_and_leaves_no_build(tmp_path, board, left_out, named):
    build = tmp_path / "build"
    made = configure(build, system_without(tmp_path / "usr", board, *left_out), board)
    assert made.returncode != 0
    lines = [line.strip() for line in made.stderr.splitlines()]
    assert f"The build needs {named}, which `make setup` installs." in lines, made.stderr
    assert not (build / "build.ninja").exists()


def test_the_configure_after_the_headers_are_installed_builds(tmp_path):
    build, system = tmp_path / "build", system_without(tmp_path / "usr", "firmware", HEADERS)
    assert configure(build, system, "firmware").returncode != 0
    add(system, HEADERS)
    made = configure(build, system, "firmware")
    assert made.returncode == 0, made.stderr
    subprocess.run(["ninja", "-C", build, "images/Hello.efi"], check=True, capture_output=True)
    assert (build / "images/Hello.efi").stat().st_size > 0
