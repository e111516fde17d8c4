// FrontPageApp: the setup screens. Each publishes its form set, and the front page leads to them.
#include "base/driver/image_entry.h"
#include "base/scope.h"
#include "base/status_code.h"
#include "bootmanager/bootmenu/boot_menu.h"
#include "bootmanager/devices/device_manager.h"
#include "bootmanager/explorer/file_explorer.h"
#include "bootmanager/frontpage/font.h"
#include "bootmanager/frontpage/front_page.h"
#include "bootmanager/frontpage/texts.h"
#include "bootmanager/maintenance/boot_maintenance.h"
#include "bootmanager/options/automatic.h"
#include "bootmanager/options/connect.h"
#include "bootmanager/screens/console_mode.h"
#include "bootmanager/screens/leaving.h"
#include "bootmanager/screens/texts.h"
#include "uefi/protocol/boot_logo.h"

namespace front_page {

constexpr EFI_GUID gOwnStringsGuid = "136a3048-752a-4bf6-a757-0936119538ed"_guid;
constexpr EFI_GUID gLeavingStringsGuid = "d8270a81-809d-4a9e-8103-27a82052aa67"_guid;
constexpr uint32_t kProgressUserSetup = 0x03050007;

static void RunFrontPageLoop()
{
    ReportStatus(EFI_PROGRESS_CODE, kProgressUserSetup);
    boot::ConnectAll();
    boot::RefreshAutoBootOptions();
    if (auto* logo = LocateProtocolOrNull<BOOT_LOGO_PROTOCOL>())
        logo->SetBootLogo(logo, nullptr, 0, 0, 0, 0);

    const Result<EFI_BROWSER_ACTION_REQUEST> request = SendFrontPageForm();
    if (request && *request == EFI_BROWSER_ACTION_REQUEST_RESET)
        setup::PromptResetAfterChange();
}

static EFI_STATUS ShowSetupFrontPage()
{
    setup::CaptureConsoleModes();
    gBootServices->SetWatchdogTimer(0, 0, 0, nullptr);
    gSystemTable->ConOut->ClearScreen(gSystemTable->ConOut);

    const RegisteredPackageList fonts = RegisterSetupFonts();
    const RegisteredPackageList strings(
        RegisterHiiPackageList(gOwnStringsGuid, gImageHandle, {gStrings.Packages}));
    const ScopedValue lookedUpThere(gStrings.Handle, strings.get());
    const RegisteredPackageList leaving(
        RegisterHiiPackageList(gLeavingStringsGuid, gImageHandle, {setup::gStrings.Packages}));
    const ScopedValue leavingLookedUpThere(setup::gStrings.Handle, leaving.get());

    setup::SwitchConsoleMode(setup::CONSOLE_USE::Setup);
    RunFrontPageLoop();
    setup::SwitchConsoleMode(setup::CONSOLE_USE::Boot);
    return EFI_SUCCESS;
}

static constexpr IMAGE_LIBRARY kLibraries[] = {
    {explorer::FileExplorerConstructor, explorer::FileExplorerDestructor},
    {device_manager::DeviceManagerConstructor, device_manager::DeviceManagerDestructor},
    {boot_menu::BootManagerConstructor, boot_menu::BootManagerDestructor},
    {maintenance::BootMaintenanceConstructor, maintenance::BootMaintenanceDestructor},
};

} // namespace front_page

const IMAGE_ENTRY_SETTINGS gImageEntrySettings = {
    .Libraries = front_page::kLibraries,
    .Entry = front_page::ShowSetupFrontPage,
};
