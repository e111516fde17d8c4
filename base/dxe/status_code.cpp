// How status codes leave an image in the DXE phase.
#include "base/status_code.h"

#include "base/dxe/protocol.h"
#include "base/dxe/tpl.h"

EFI_STATUS DispatchStatusCode(uint32_t type, uint32_t value, uint32_t instance,
                              const EFI_GUID* callerId, const EFI_STATUS_CODE_DATA* data)
{
    const auto* reporter = TRY(Require(KeptProtocol<EFI_STATUS_CODE_PROTOCOL>(), EFI_UNSUPPORTED));
    return reporter->ReportStatusCode(type, value, instance, callerId, data);
}

Result<PoolArray<uint8_t>> AllocateStatusCodeRecord(size_t size)
{
    TRY(Require(CurrentTpl() <= TPL_NOTIFY, EFI_OUT_OF_RESOURCES));
    return Allocated(PoolArray<uint8_t>::AllocateUncleared(size));
}
