// What the shell's own implementations of the File protocol have in common.
#pragma once

#include "base/record.h"
#include "base/text.h"
#include "shell/support/file_handle.h"
#include "uefi/protocol/simple_file_system.h"

namespace shell {

// A protocol member of any signature that has nothing to do.
template <typename... ARGUMENTS>
EFI_STATUS Succeed(ARGUMENTS...)
{
    return EFI_SUCCESS;
}

// A file that has only contents: no position, no information, and nothing to close.
constexpr EFI_FILE_PROTOCOL StreamFile(decltype(EFI_FILE_PROTOCOL::Read) read,
                                       decltype(EFI_FILE_PROTOCOL::Write) write)
{
    return {
        .Revision = EFI_FILE_PROTOCOL_REVISION,
        .Open = [](auto...) { return EFI_NOT_FOUND; },
        .Close = Succeed,
        .Delete = Succeed,
        .Read = read,
        .Write = write,
        .GetPosition = Unsupported,
        .SetPosition = Unsupported,
        .GetInfo = Unsupported,
        .SetInfo = Unsupported,
        .Flush = Succeed,
    };
}

// A member of a file that wraps another, which hands the call on to the one that it wraps:
// `.Flush = PassOn<&WRAPPER::Protocol, &WRAPPER::Inner, &EFI_FILE_PROTOCOL::Flush>`.
template <auto Protocol, auto Inner, auto Member, typename... ARGUMENTS>
EFI_STATUS PassOn(EFI_FILE_PROTOCOL* self, ARGUMENTS... arguments)
{
    EFI_FILE_PROTOCOL* inner = ShellHandleAsFileProtocol(RecordOf<Protocol>(self).*Inner);
    return (inner->*Member)(inner, arguments...);
}

// The text that a write of `size` bytes holds, which a NUL ends early.
inline WideView WrittenText(size_t size, const void* data)
{
    return ViewOf(static_cast<const char16_t*>(data), size / sizeof(char16_t));
}

} // namespace shell
