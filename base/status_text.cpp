#include "base/status_text.h"

#include <array>

namespace {

// From code 1 on.
constexpr char kErrorTexts[][21] = {
    "Load Error",           "Invalid Parameter",  "Unsupported",
    "Bad Buffer Size",      "Buffer Too Small",   "Not Ready",
    "Device Error",         "Write Protected",    "Out of Resources",
    "Volume Corrupt",       "Volume Full",        "No Media",
    "Media changed",        "Not Found",          "Access Denied",
    "No Response",          "No mapping",         "Time out",
    "Not started",          "Already started",    "Aborted",
    "ICMP Error",           "TFTP Error",         "Protocol Error",
    "Incompatible Version", "Security Violation", "CRC Error",
    "End of Media",         "Reserved (29)",      "Reserved (30)",
    "End of File",          "Invalid Language",   "Compromised Data",
    "IP Address Conflict",  "HTTP Error",
};

// From code 0 on.
constexpr char kWarningTexts[][25] = {
    "Success",
    "Warning Unknown Glyph",
    "Warning Delete Failure",
    "Warning Write Failure",
    "Warning Buffer Too Small",
    "Warning Stale Data",
    "Warning File System",
    "Warning Reset Required",
};

} // namespace

const char* StatusText(EFI_STATUS status)
{
    if (!IsError(status))
        return status < std::size(kWarningTexts) ? kWarningTexts[status] : nullptr;
    const uint64_t row = status - EFI_LOAD_ERROR;
    return row < std::size(kErrorTexts) ? kErrorTexts[row] : nullptr;
}
