"""Runs clang-tidy on the firmware's sources, passing over those that passed and have not changed."""

import argparse
import json
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
BUILD = ROOT / "build/firmware"


def object_files():
    """For each hand-written source, its object file, which changes whenever a header does."""
    objects = {}
    for entry in json.loads((BUILD / "compile_commands.json").read_text()):
        source = Path(entry["file"])
        if source.suffix == ".cpp" and not source.is_relative_to(BUILD):
            words = entry["command"].split()
            objects[source] = BUILD / words[words.index("-o") + 1]
    return objects


def lint(source, object_file):
    stamp = object_file.with_suffix(".linted")
    inputs = [file for file in (source, object_file, ROOT / ".clang-tidy") if file.exists()]
    if stamp.exists() and all(file.stat().st_mtime < stamp.stat().st_mtime for file in inputs):
        return True
    run = subprocess.run(["clang-tidy", "--quiet", "-p", BUILD, source], capture_output=True, text=True)
    if run.returncode != 0:
        print(run.stdout or run.stderr, flush=True)
        return False
    stamp.touch()
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--jobs", type=int)
    parser.add_argument("sources", nargs="*", type=lambda name: Path(name).resolve())
    arguments = parser.parse_args()

    objects = object_files()
    sources = [source for source in arguments.sources or objects if source in objects]
    with ThreadPoolExecutor(arguments.jobs) as pool:
        passed = list(pool.map(lambda source: lint(source, objects[source]), sources))
    sys.exit(0 if all(passed) else 1)


if __name__ == "__main__":
    main()
