// Debug Support: a debugger's hooks into one instruction set. Only that set is asked for here.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gDebugSupportProtocolGuid = "2755590c-6f3c-42fa-9ea4-a3ba543cda25"_guid;

enum EFI_INSTRUCTION_SET_ARCHITECTURE : uint32_t {
    IsaIa32 = 0x014C,
    IsaIpf = 0x0200,
    IsaEbc = 0x0EBC,
    IsaX64 = 0x8664,
};

struct EFI_DEBUG_SUPPORT_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gDebugSupportProtocolGuid;

    EFI_INSTRUCTION_SET_ARCHITECTURE Isa;
    void* GetMaximumProcessorIndex;
    void* RegisterPeriodicCallback;
    void* RegisterExceptionCallback;
    void* InvalidateInstructionCache;
};
