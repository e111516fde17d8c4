// iSCSI Initiator Name: the name by which this machine logs in to targets.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gIscsiInitiatorNameProtocolGuid =
    "59324945-ec44-4c0d-b1cd-9db139df070c"_guid;

// The name is ASCII, and its size counts the NUL.
struct EFI_ISCSI_INITIATOR_NAME_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gIscsiInitiatorNameProtocolGuid;
    using SELF = EFI_ISCSI_INITIATOR_NAME_PROTOCOL;

    EFI_STATUS (*Get)(SELF* self, size_t* size, void* name);
    EFI_STATUS (*Set)(SELF* self, size_t* size, void* name);
};
static_assert(sizeof(EFI_ISCSI_INITIATOR_NAME_PROTOCOL) == 16);
