// StatusCodePeim turns the PEI phase's status codes into output.
#include "base/build_setting.h"
#include "base/serial.h"
#include "pei/lib/peim_entry.h"
#include "pei/statuscode/handler/memory_log.h"
#include "pei/statuscode/handler/serial_output.h"
#include "uefi/ppi/status_code.h"

constexpr bool kSerialOutput = BuildSetting("SerialOutput", false);
constexpr bool kMemoryLog = BuildSetting("MemoryLog", true);
constexpr size_t kLogSizeKb = BuildSetting("LogSizeKb", 1);

EFI_STATUS PeimMain(EFI_PEI_FILE_HANDLE)
{
    const auto* router = TRY(Require(LocatePpi<EFI_PEI_RSC_HANDLER_PPI>(), EFI_NOT_FOUND));
    if (kSerialOutput) {
        SerialPortSetup();
        TRY(router->Register(status_code::SerialStatusCodeHandler));
    }
    if (kMemoryLog) {
        TRY(status_code::CreateStatusCodeLog(kLogSizeKb * kKiB));
        TRY(router->Register(status_code::MemoryLogStatusCodeHandler));
    }
    return EFI_SUCCESS;
}
