// What the three sources share: where a read or a save stopped, the device under a disk or memory
// source, and the status line.
#pragma once

#include <optional>

#include "base/format.h"
#include "shell/commands/diagnostic/debug/messages.h"
#include "shell/commands/diagnostic/editors/common/bars.h"
#include "shell/commands/diagnostic/editors/hex/hex_buffer.h"

namespace shell::debug1 {

// Where a read or a save of a source stopped.
enum class HEX_IO_STEP : uint8_t {
    None,
    Map,      // no device has the mapping: EFI_INVALID_PARAMETER
    Open,     // the device has no block I/O
    Range,    // the range does not lie on the device: EFI_LOAD_ERROR
    Allocate, // no memory to pass the bytes through: EFI_OUT_OF_RESOURCES
    Transfer, // the source's own read or write: EFI_LOAD_ERROR for a device
    Keep,     // no memory for the image or the source's record: EFI_OUT_OF_RESOURCES
};

// What the status bar says when a step fails, or nothing. A text may name the source (%s) and
// the status (%r).
struct HEX_IO_TEXTS {
    std::optional<Msg> Map, Open, Range, Allocate, Transfer, Keep;
};

// Shows the text of the step that failed, if it has one, and gives the step's status.
EFI_STATUS HexReport(const HEX_IO_RESULT& result, const HEX_IO_TEXTS& texts, WideView name = {});

// Where the range of a disk or memory source lies, for the buffer that its bytes pass through.
struct HEX_RANGE {
    size_t Size = 0;      // bytes
    size_t Alignment = 1; // that the device asks of a buffer
};

// The device under a disk or memory source: it finds the source's range, and reads and writes it
// itself. Around that the image has one flow for every device (HexBuffer::ReadDevice and
// SaveDevice).
class HexDevice {
public:
    // Map, Open or Range when the range cannot be had.
    virtual HEX_IO_RESULT Open(const HEX_SOURCE& source, HEX_RANGE& range) = 0;
    // Of the whole range that it opened.
    virtual EFI_STATUS Read(MutableBytes bytes) = 0;
    virtual EFI_STATUS Write(Bytes bytes) = 0;

protected:
    ~HexDevice() = default;
};

// Shows the text, formatted with the arguments, and gives `status`.
EFI_STATUS HexFail(EFI_STATUS status, Msg text, const auto&... arguments)
{
    StatusBarSetMessage(Format(FetchHiiString(text), arguments...));
    return status;
}

inline EFI_STATUS HexSay(Msg text)
{
    return StatusBarSetMessage(FetchHiiString(text));
}

} // namespace shell::debug1
