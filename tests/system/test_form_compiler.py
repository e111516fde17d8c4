"""What the form compiler says about a faulty form file."""

import subprocess
import sys

import pytest
from harness import ROOT

FORM_SET = "formset 0c5e8a77-31d2-4b69-9f04-6a8be3d1c752: title T, help T\nform Main 1: title T\n"


@pytest.mark.parametrize(
    "rows, complaint",
    [
        (" action A 1: prompt T, calback", "3: error: action has no 'calback'"),
        (" action A 1: help T", "3: error: action needs one 'prompt'"),
        (" action A 1: prompt T\n action B 0x1: prompt T", "4: error: the name or the id of B"),
        (" checkbox A 1: prompt T, field F", "3: error: a field needs a store"),
        (" hide if A < 1\n  subtitle T", "3: error: expected 'always', or 'if' and a condition"),
    ],
)
def test_the_compiler_points_at_a_mistake(tmp_path, rows, complaint):
    form = tmp_path / "bad.form"
    form.write_text(FORM_SET + rows)
    command = [sys.executable, "-B", ROOT / "tools/form_compiler.py", form, "bad", tmp_path / "bad"]
    result = subprocess.run(command, capture_output=True, text=True)
    assert result.returncode != 0 and f"bad.form:{complaint}" in result.stderr
