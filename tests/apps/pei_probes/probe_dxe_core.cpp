// Stands where the DXE core would: says where the HOB list is, and halts.
#include "base/hob.h"
#include "base/io.h"
#include "base/machine.h"
#include "tests/apps/pei_probes/say.h"

extern "C" void DxeCoreEntry(EFI_HOB_GENERIC_HEADER* hobList)
{
    // The last address faults unless the page tables reach it.
    for (const EFI_HOB_CPU& cpu : HobsOf<EFI_HOB_CPU>(hobList))
        MmioLoad8(ShiftLeft64(1, cpu.SizeOfMemorySpace) - 1);
    Say("HOB list at %lx\n", hobList);
    HaltForever();
}
