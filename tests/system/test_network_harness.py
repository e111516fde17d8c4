"""The tests' own network, which must leave nothing of its own behind when it cannot be made."""

import contextlib
import os
import pathlib
import subprocess

import pytest

from harness import Network
from harness.network import unavailable

# Linux refuses a link name this long, to root and to a plain user alike.
REFUSED_NAME = "a-name-longer-than-linux-allows"


def processes():
    """Each process that this user may look at: its id, its parent's and its network namespace."""
    seen = []
    for entry in pathlib.Path("/proc").iterdir():
        with contextlib.suppress(OSError):
            if entry.name.isdigit():
                # The command's name, in parentheses, may hold spaces: fields count from after it.
                parent = int((entry / "stat").read_text().rsplit(")", 1)[1].split()[1])
                seen.append((int(entry.name), parent, os.readlink(entry / "ns" / "net")))
    return seen


def children():
    """The processes that this one started and that still run, with their namespaces."""
    return {pid: namespace for pid, parent, namespace in processes() if parent == os.getpid()}


def test_a_network_whose_tap_is_refused_ends_what_its_set_up_had_started(monkeypatch):
    if reason := unavailable().get("namespace"):
        pytest.skip(reason)
    before = children()
    started = {}
    add_tap = Network.add_tap

    def refused_tap(network, name, *addresses):
        started.update({pid: space for pid, space in children().items() if pid not in before})
        return add_tap(network, REFUSED_NAME, *addresses)

    monkeypatch.setattr(Network, "add_tap", refused_tap)
    with pytest.raises(subprocess.CalledProcessError, match="tuntap"):
        Network()

    ours = os.readlink("/proc/self/ns/net")
    assert started and ours not in started.values(), "the set-up had made its own namespace"
    # Nothing else held their namespace, so it ended with them. (Linux may give its number to the
    # next namespace made, of another test's, so that is not looked for.)
    assert not started.keys() & children().keys()
