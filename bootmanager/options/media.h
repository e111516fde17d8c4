// The kinds of medium, in the order in which they are tried for a boot.
#pragma once

#include "base/dxe/protocol.h"
#include "uefi/protocol/block_io.h"

namespace boot {

enum class MEDIUM { Removable, Fixed, NoBlocks };

inline MEDIUM MediumOf(EFI_HANDLE handle)
{
    const auto* disk = ProtocolOn<EFI_BLOCK_IO_PROTOCOL>(handle);
    if (!disk)
        return MEDIUM::NoBlocks;
    return disk->Media->RemovableMedia ? MEDIUM::Removable : MEDIUM::Fixed;
}

} // namespace boot
