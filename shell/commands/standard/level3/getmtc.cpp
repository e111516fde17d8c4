// getmtc: shows the firmware's monotonic count.
#include "shell/commands/standard/level3/commands.h"

namespace shell::level3 {
namespace {

EFI_STATUS Getmtc(const Call&)
{
    uint64_t count = 0;
    if (const EFI_STATUS status = gBootServices->GetNextMonotonicCount(&count); IsError(status))
        return status == EFI_SECURITY_VIOLATION ? status : EFI_DEVICE_ERROR;
    Print(Msg::MonotonicCount, count);
    return EFI_SUCCESS;
}

} // namespace

const COMMAND kGetmtc = {
    .Name = u"getmtc",
    .Help = Msg::GetmtcHelp,
    .MostOperands = 0,
    .Run = Getmtc,
};

} // namespace shell::level3
