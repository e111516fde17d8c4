"""Runs each fuzzer for a while. What they find is left in build/fuzz/found/<fuzzer>/."""

import argparse
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
BUILD = ROOT / "build/fuzz"
SLOWEST_INPUT_SECONDS = 20  # one that takes longer is reported as a hang


def fuzz(name, seconds):
    grown, found = BUILD / "corpus" / name, BUILD / "found" / name
    grown.mkdir(parents=True, exist_ok=True)
    found.mkdir(parents=True, exist_ok=True)
    command = [BUILD / "fuzzers" / name, grown, ROOT / "tests/fuzz" / name / "corpus"]
    options = [f"-max_total_time={seconds}", f"-timeout={SLOWEST_INPUT_SECONDS}"]
    options += [f"-artifact_prefix={found}/"]
    log = found / "log.txt"
    with log.open("w") as output:
        passed = subprocess.run(command + options, stdout=output, stderr=output).returncode == 0
    print(f"{name}: {'nothing found' if passed else f'FAILED, see {log}'}", flush=True)
    return passed


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--seconds", type=int, required=True)
    parser.add_argument("--jobs", type=int)
    parser.add_argument("fuzzers", nargs="*")
    arguments = parser.parse_args()

    names = arguments.fuzzers or sorted(file.name for file in (BUILD / "fuzzers").iterdir())
    with ThreadPoolExecutor(arguments.jobs) as pool:
        passed = list(pool.map(lambda name: fuzz(name, arguments.seconds), names))
    sys.exit(0 if all(passed) else 1)


if __name__ == "__main__":
    main()
