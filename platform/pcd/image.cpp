// PcdDriver: serves the platform's settings for the whole boot. It cannot be unloaded.
#include "base/driver/image_entry.h"
#include "base/dxe/event.h"
#include "base/dxe/own_section.h"
#include "base/dxe/protocol.h"
#include "base/hob.h"
#include "base/scope.h"
#include "platform/pcd/protocols.h"
#include "platform/pcd/variables.h"
#include "uefi/protocol/variable_lock.h"

namespace pcd {
namespace {

constinit Event gLockProtocolArrived;

Result<DATABASE_SOURCES> FindDatabases()
{
    PoolArray<uint8_t> dxeSection = TRY(ReadOwnSection(EFI_SECTION_RAW, 0));
    EFI_HOB_GUID_TYPE* peiHob = FindFirstGuidHob(gPeiDatabaseHobGuid);
    return DATABASE_SOURCES{
        .PeiDatabase = GuidHobData(peiHob),
        .PeiSection = GuidHobData(peiHob ? FindNextGuidHob(*peiHob) : nullptr),
        .DxeSection = std::move(dxeSection),
    };
}

void OnVariableLockProtocol()
{
    LockReadOnlyVariables(gStore->Tokens());
}

EFI_STATUS PcdDriverEntry()
{
    Deferred undo([] {
        gLockProtocolArrived.Close();
        gStore.reset();
    });
    gStore = TRY(Allocated(PoolNew<Store>()));
    DATABASE_SOURCES sources = TRY(FindDatabases());
    TRY(gStore->Load(std::move(sources)));
    gLockProtocolArrived = TRY(Event::OnProtocol(gVariableLockProtocolGuid,
                                                 Calling<OnVariableLockProtocol>(TPL_CALLBACK)));

    EFI_HANDLE handle = nullptr;
    TRY(InstallProtocols(handle,
                         {&gTokenProtocol, &gPiProtocol, &gTokenInfoProtocol, &gPiInfoProtocol}));
    undo.Dismiss();
    return EFI_SUCCESS;
}

} // namespace
} // namespace pcd

const IMAGE_ENTRY_SETTINGS gImageEntrySettings = {.Entry = pcd::PcdDriverEntry};
