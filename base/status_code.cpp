#include "base/status_code.h"

#include "base/byte_reader.h"
#include "base/image.h"

namespace {

constexpr size_t kMaxDataOnStack = 512;

EFI_STATUS ReportFrom(MutableBytes record, uint32_t type, uint32_t value,
                      const STATUS_CODE_DETAILS& details)
{
    const EFI_STATUS_CODE_DATA header = {
        .HeaderSize = sizeof(header),
        .Size = static_cast<uint16_t>(details.Data.size()),
        .Type = details.DataType ? *details.DataType : gStatusCodeSpecificDataGuid,
    };
    ByteWriter(record).Write(header).Write(details.Data);
    return DispatchStatusCode(type, value, details.Instance,
                              details.CallerId ? details.CallerId : &gThisImage.FileGuid,
                              OverlayAt<EFI_STATUS_CODE_DATA>(record));
}

} // namespace

EFI_STATUS ReportStatus(uint32_t type, uint32_t value)
{
    TRY(Require(StatusCodesOn(type), EFI_UNSUPPORTED));
    return DispatchStatusCode(type, value, 0, &gThisImage.FileGuid, nullptr);
}

EFI_STATUS ReportStatusWithData(uint32_t type, uint32_t value, const STATUS_CODE_DETAILS& details)
{
    TRY(Require(StatusCodesOn(type), EFI_UNSUPPORTED));
    if (details.Data.size() <= kMaxDataOnStack) {
        alignas(uint64_t) uint8_t record[sizeof(EFI_STATUS_CODE_DATA) + kMaxDataOnStack];
        return ReportFrom(record, type, value, details);
    }
    const PoolArray<uint8_t> record =
        TRY(AllocateStatusCodeRecord(sizeof(EFI_STATUS_CODE_DATA) + details.Data.size()));
    return ReportFrom(record.Span(), type, value, details);
}
