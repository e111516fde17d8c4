// Putting another protocol in the place of one of the system table's consoles.
#pragma once

#include "base/checksum.h"
#include "base/dxe/protocol.h"

namespace shell {

template <typename PROTOCOL>
struct CONSOLE_SLOT {
    PROTOCOL* EFI_SYSTEM_TABLE::*Protocol;
    EFI_HANDLE EFI_SYSTEM_TABLE::*Handle;
};

using INPUT_SLOT = CONSOLE_SLOT<EFI_SIMPLE_TEXT_INPUT_PROTOCOL>;
using OUTPUT_SLOT = CONSOLE_SLOT<EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL>;

constexpr INPUT_SLOT kConsoleIn = {&EFI_SYSTEM_TABLE::ConIn, &EFI_SYSTEM_TABLE::ConsoleInHandle};
constexpr OUTPUT_SLOT kConsoleOut = {&EFI_SYSTEM_TABLE::ConOut,
                                     &EFI_SYSTEM_TABLE::ConsoleOutHandle};
constexpr OUTPUT_SLOT kStandardError = {&EFI_SYSTEM_TABLE::StdErr,
                                        &EFI_SYSTEM_TABLE::StandardErrorHandle};

// Brings the replaced console back when it ends.
template <typename PROTOCOL>
class ConsoleReplacement {
public:
    ConsoleReplacement() = default;
    ConsoleReplacement(const ConsoleReplacement&) = delete;
    ~ConsoleReplacement()
    {
        if (!installed_)
            return;
        Fill(replaced_, replacedHandle_);
        UninstallProtocols(handle_, {installed_});
    }

    // Without a handle it makes a new one.
    EFI_STATUS Install(CONSOLE_SLOT<PROTOCOL> slot, PROTOCOL& protocol, EFI_HANDLE handle = nullptr)
    {
        TRY(InstallProtocols(handle, {&protocol}));
        slot_ = slot;
        installed_ = &protocol;
        handle_ = handle;
        replaced_ = gSystemTable->*slot.Protocol;
        replacedHandle_ = gSystemTable->*slot.Handle;
        Fill(installed_, handle_);
        return EFI_SUCCESS;
    }

    PROTOCOL* Replaced() const { return replaced_; }

private:
    void Fill(PROTOCOL* protocol, EFI_HANDLE handle) const
    {
        gSystemTable->*slot_.Protocol = protocol;
        gSystemTable->*slot_.Handle = handle;
        UpdateTableCrc(gSystemTable->Hdr);
    }

    CONSOLE_SLOT<PROTOCOL> slot_ = {};
    PROTOCOL* installed_ = nullptr;
    EFI_HANDLE handle_ = nullptr;
    PROTOCOL* replaced_ = nullptr;
    EFI_HANDLE replacedHandle_ = nullptr;
};

} // namespace shell
