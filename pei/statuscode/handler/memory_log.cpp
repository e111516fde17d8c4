#include "pei/statuscode/handler/memory_log.h"

#include "base/byte_reader.h"
#include "pei/lib/hob_builder.h"

namespace status_code {

EFI_STATUS CreateStatusCodeLog(size_t recordAreaSize)
{
    void* data =
        TRY(Allocated(AddGuidHob(gStatusCodeLogGuid, sizeof(STATUS_CODE_LOG) + recordAreaSize)));
    static_cast<STATUS_CODE_LOG*>(data)->MaxRecords =
        recordAreaSize / sizeof(STATUS_CODE_LOG_RECORD);
    return EFI_SUCCESS;
}

EFI_STATUS MemoryLogStatusCodeHandler(const EFI_PEI_SERVICES**, uint32_t type, uint32_t value,
                                      uint32_t instance, const EFI_GUID*,
                                      const EFI_STATUS_CODE_DATA*)
{
    // The HOB list moves with the switch to permanent memory, so no pointer to the log is kept.
    const MutableBytes data = GuidHobData(FindFirstGuidHob(gStatusCodeLogGuid));
    auto* log = TRY(Require(OverlayAt<STATUS_CODE_LOG>(data), EFI_NOT_FOUND));
    const STATUS_CODE_LOG_RECORD record = {type, value, instance};
    WriteAt(data, sizeof(*log) + log->RecordIndex * sizeof(record), record);
    if (++log->RecordIndex == log->MaxRecords) {
        log->WrapCount++;
        log->RecordIndex = 0;
    }
    return EFI_SUCCESS;
}

} // namespace status_code
