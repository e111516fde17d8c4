#include "base/machine.h"
#include "pei/foundation/stack_switch.h"

void pei::RunOnNewStack(STACK_ENTRY entry, PEI_FOUNDATION_DATA& data, const AddressMap& moved,
                        EFI_PHYSICAL_ADDRESS /*newStack*/)
{
    entry(data, moved);
    HaltForever();
}
