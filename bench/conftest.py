"""The benchmarks that need a network, marked `network`, or lost frames, marked `lose`, are skipped
for a plain user who can't have them, with the reason that the system tests give."""

import pytest
from harness.network import unavailable


def pytest_runtest_setup(item):
    for need, reason in unavailable().items():
        if item.get_closest_marker(need):
            pytest.skip(reason)
