"""How the benchmarks measure. A case runs in rounds, each beside its yardstick, so that whatever
the host does meanwhile weighs on both alike; a figure is the median of its values over the rounds,
and is printed with their spread.

    ours, theirs = rounds(ROUNDS, lambda: boot_time(kestry), lambda: boot_time(legacy))
    ratio = Figure(a / b for a, b in zip(ours, theirs))
    print(f"to the shell: {ratio:.2f} times the legacy BIOS's")  # 1.52 (1.47 to 1.58)
"""

import statistics


class Figure:
    """The values of one measure over the rounds."""

    def __init__(self, values):
        self.values = list(values)
        self.median = statistics.median(self.values)

    def __format__(self, form):
        low, high = min(self.values), max(self.values)
        return f"{self.median:{form}} ({low:{form}} to {high:{form}})"


def rounds(count, *ways):
    """Runs each way `count` times, and gives each way's results in a list of its own. A round runs
    the ways in turn, and every other round runs them the other way round, so that a slow drift of
    the host's speed falls on the first and the last alike."""
    results = [[] for _ in ways]
    for number in range(count):
        order = list(enumerate(ways))
        if number % 2:
            order.reverse()
        for index, way in order:
            results[index].append(way())
    return results


def ratios(numerators, denominators):
    """The Figure of the rounds' ratios: each value is set beside the yardstick of its own round."""
    return Figure(a / b for a, b in zip(numerators, denominators))
