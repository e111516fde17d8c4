// Raises an invalid-opcode exception.
#include "pei/lib/peim_entry.h"

EFI_STATUS PeimMain(EFI_PEI_FILE_HANDLE)
{
    __builtin_trap();
}
