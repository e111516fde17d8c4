"""The benchmarks that need a network, marked `network`, or lost frames, marked `lose`, are skipped
for a plain user who can't have them, with the reason that the system tests give."""

import pytest
from harness.network import unavailable


NEEDS = ("network", "lose")


def pytest_runtest_setup(item):
    # Finding out what a plain user lacks tries a network, which the other cases don't need.
    if not any(item.get_closest_marker(need) for need in NEEDS):
        return
    for need, reason in unavailable().items():
        if item.get_closest_marker(need):
            pytest.skip(reason)
