"""The variable flash when the power goes while variables are written."""

import random
import re
import time

VENDOR = "5D4B0A3C-7E21-4C8F-9A6B-0123456789AB"
WRITER = f"""@echo -off
for %a run (%1 100000)
  setvar W%a -guid {VENDOR} -nv -bs =SValue%a
  if %lasterror% == 0x0 then
    echo wrote %a
  endif
endfor
"""
ROUNDS = 6


def stored(machine):
    """The writer's variables that the store holds, by number, with their texts."""
    listing = machine.run(f"dmpstore -guid {VENDOR}")
    found = re.findall(r"NV\+BS '[^:]+:W(\d+)' DataSize = 0x[0-9A-F]+\n .*\*(.*)\*\n", listing)
    return dict((int(number), text) for number, text in found)


def test_a_power_cut_loses_no_finished_write(boot, fat_disk):
    seed = random.randrange(2**32)
    print(f"seed {seed}")
    chance = random.Random(seed)
    disk = fat_disk({"writer.nsh": WRITER})
    finished, variables = set(), {}
    for cut in range(ROUNDS + 1):
        machine = boot(disks=[disk], **variables)
        variables = {"variables": machine.variables}
        machine.enter_shell()
        have = stored(machine)
        assert finished <= have.keys(), f"lost {sorted(finished - have.keys())} (seed {seed})"
        assert all(have[n] == f"Value{n}" for n in finished)
        if cut == ROUNDS:
            break
        first = max(have, default=0) + 1
        machine.run("fs0:")
        machine.send_line(f"writer.nsh {first}")
        machine.expect(f"wrote {first + chance.randrange(20)}\n")
        time.sleep(chance.uniform(0, 0.05))  # the cut falls anywhere in the next write
        machine.close()
        finished |= {int(n) for n in re.findall(r"wrote (\d+)\n", machine.text)}
    print(f"{len(finished)} writes finished before {ROUNDS} power cuts")
