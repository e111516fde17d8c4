#include "bootmanager/options/report.h"

#include "base/byte_reader.h"
#include "base/dxe/variable.h"
#include "base/status_code.h"

namespace boot {
namespace {

constexpr EFI_GUID gSetVariableFailureGuid = "f6ee6dbb-d67f-4ea0-8b96-6a71b19d84ad"_guid;

struct [[gnu::packed]] LOAD_FAILURE_DATA {
    uint32_t Reserved;
    EFI_STATUS Status;
};
static_assert(sizeof(LOAD_FAILURE_DATA) == 12);

// The name and the data follow.
struct SET_VARIABLE_FAILURE_DATA {
    EFI_GUID Vendor;
    size_t NameSize;
    size_t DataSize;
    EFI_STATUS SetStatus;
    uint32_t Attributes;
    uint32_t Reserved;
};
static_assert(sizeof(SET_VARIABLE_FAILURE_DATA) == 48);

} // namespace

void ReportLoadFailure(uint32_t errorCode, EFI_STATUS status)
{
    const LOAD_FAILURE_DATA data = {.Status = status};
    ReportStatusWithData(EFI_ERROR_CODE | EFI_ERROR_MINOR, errorCode, {.Data = BytesOf(data)});
}

EFI_STATUS SetVariableAndReport(const char16_t* name, const EFI_GUID& vendor, uint32_t attributes,
                                Bytes data)
{
    const EFI_STATUS status = WriteVariable(name, vendor, attributes, data);
    if (!IsError(status))
        return status;

    const SET_VARIABLE_FAILURE_DATA failure = {vendor, WideSize(name), data.size(), status,
                                               attributes};
    const auto record =
        PoolArray<uint8_t>::Allocate(sizeof(failure) + failure.NameSize + failure.DataSize);
    if (ByteWriter(record).Write(failure).Write(BytesAt(name, failure.NameSize)).Write(data))
        ReportStatusWithData(EFI_ERROR_CODE, kErrorVariableNotWritten,
                             {.DataType = &gSetVariableFailureGuid, .Data = record});
    return status;
}

} // namespace boot
