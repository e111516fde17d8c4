"""The images that users take away, as LLVM's reader sees them."""

import re
import subprocess

from harness import BUILD


def test_every_module_is_a_self_contained_image_that_names_itself():
    images = sorted((BUILD / "images").iterdir())
    assert images
    for image in images:
        command = ["llvm-readobj", "--file-headers", "--coff-debug-directory", image]
        dump = subprocess.run(command, capture_output=True, text=True, check=True).stdout
        # Reversed, because of two fields with one name the first is meant.
        fields = dict(reversed(re.findall(r"^\s*(\w+): (\S+)", dump, re.MULTILINE)))
        expected = {
            "Machine": "IMAGE_FILE_MACHINE_AMD64",
            "Magic": "0x20B",  # PE32+
            "ImportTableSize": "0x0",
            "DelayImportDescriptorSize": "0x0",
            "PDBFileName": f"{image.stem}.pdb",
        }
        assert {name: fields.get(name) for name in expected} == expected, image.name
        assert fields["Subsystem"].startswith("IMAGE_SUBSYSTEM_EFI_"), image.name
        assert "IMAGE_FILE_RELOCS_STRIPPED" not in dump, image.name
