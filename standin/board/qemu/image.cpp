// DxeCore on the QEMU machine.
#include "standin/core/core.h"
#include "standin/core/volumes.h"

extern "C" [[noreturn]] void DxeCoreEntry(EFI_HOB_GENERIC_HEADER* hobList)
{
    standin::core::Start(hobList);
    standin::core::Dispatch();
    standin::core::EnterBootSelection();
}
