// IscsiDriver: logs in to iSCSI targets, offers their disks, and describes them in the iBFT.
#include "base/driver/image_entry.h"
#include "base/dxe/protocol.h"
#include "base/record.h"
#include "base/scope.h"
#include "network/iscsi/binding.h"
#include "network/iscsi/form/config_form.h"
#include "network/iscsi/settings/attempt_store.h"
#include "network/iscsi/settings/initiator_name.h"
#include "uefi/protocol/authentication_info.h"

namespace iscsi {
namespace {

// The secrets are not handed out.
constexpr EFI_AUTHENTICATION_INFO_PROTOCOL gAuthenticationInfo = {
    .Get = [](EFI_AUTHENTICATION_INFO_PROTOCOL*, EFI_HANDLE, void**) { return EFI_DEVICE_ERROR; },
    .Set = Unsupported,
};

EFI_STATUS IscsiDriverEntry()
{
    TRY(Require(!LocateProtocolOrNull<EFI_ISCSI_INITIATOR_NAME_PROTOCOL>(), EFI_ACCESS_DENIED));
    TRY(InstallBindings());
    Deferred undoBindings(UninstallBindings);
    TRY(IscsiFormInstall());
    Deferred undoForm(IscsiFormUninstall);
    const CREATED_SLOTS slots = TRY(CreateInitialAttempts());
    Deferred undoSlots([&slots] { DeleteInitialAttempts(slots); });

    const bool providedByOthers = LocateProtocolOrNull<EFI_AUTHENTICATION_INFO_PROTOCOL>();
    TRY(InstallProtocols(
        gImageHandle,
        {&gInitiatorNameProtocol, providedByOthers ? PROTOCOL_INTERFACE() : &gAuthenticationInfo}));
    undoSlots.Dismiss();
    undoForm.Dismiss();
    undoBindings.Dismiss();
    return EFI_SUCCESS;
}

EFI_STATUS IscsiDriverUnload()
{
    TRY(Require(HasProtocol(gImageHandle, gAuthenticationInfoProtocolGuid), EFI_NOT_FOUND));
    TRY(DisconnectAdapters());
    TRY(IscsiFormUninstall());
    TRY(UninstallProtocols(gImageHandle, {&gInitiatorNameProtocol, &gAuthenticationInfo}));
    return UninstallBindings();
}

} // namespace
} // namespace iscsi

const IMAGE_ENTRY_SETTINGS gImageEntrySettings = {
    .Entry = iscsi::IscsiDriverEntry,
    .Unload = iscsi::IscsiDriverUnload,
};
