#include "standin/boot/selection.h"

#include "base/dxe/console.h"
#include "base/dxe/variable.h"
#include "bootmanager/options/automatic.h"
#include "bootmanager/options/boot.h"
#include "bootmanager/options/boot_failure.h"
#include "bootmanager/options/connect.h"
#include "bootmanager/options/consoles.h"
#include "bootmanager/options/expand.h"
#include "bootmanager/options/option_order.h"
#include "standin/boot/device_order.h"
#include "standin/boot/user_choice.h"
#include "standin/tables/fw_cfg.h"
#include "uefi/protocol/load_file.h"

namespace standin::selection {
namespace {

using namespace boot;

constexpr EFI_GUID gShellFileGuid = "7c04a583-9e3e-4f1c-ad65-e05268d0b4d1"_guid;
constexpr char16_t kOsIndications[] = u"OsIndications";
constexpr uint64_t kIndicationsSupported =
    EFI_OS_INDICATIONS_BOOT_TO_FW_UI | EFI_OS_INDICATIONS_START_PLATFORM_RECOVERY;
constexpr uint32_t kOptionSupport = EFI_BOOT_OPTION_SUPPORT_KEY | EFI_BOOT_OPTION_SUPPORT_APP |
                                    EFI_BOOT_OPTION_SUPPORT_SYSPREP | EFI_BOOT_OPTION_SUPPORT_COUNT;

void PublishCapabilities()
{
    WriteVariable(u"OsIndicationsSupported", gGlobalVariableGuid, kVolatile,
                  BytesOf(kIndicationsSupported));
    WriteVariable(u"BootOptionSupport", gGlobalVariableGuid, kVolatile, BytesOf(kOptionSupport));
    // The languages of the boot manager's texts.
    WriteVariable(u"PlatformLangCodes", gGlobalVariableGuid, kVolatile, BytesOf("en-US;fr-FR"));
    if (ReadGlobalVariableAlloc(u"PlatformLang").Status() == EFI_NOT_FOUND)
        WriteVariable(u"PlatformLang", gGlobalVariableGuid, kNonVolatile, BytesOf("en-US"));
}

// Each request holds for one boot.
uint64_t TakeOsIndications()
{
    const uint64_t all = ReadVariable<uint64_t>(kOsIndications, gGlobalVariableGuid).ValueOr(0);
    if (all & kIndicationsSupported)
        WriteVariable(kOsIndications, gGlobalVariableGuid, kNonVolatile,
                      BytesOf(all & ~kIndicationsSupported));
    return all;
}

void ReconnectEverything()
{
    for (EFI_HANDLE handle : LocateAllHandles().ValueOr({}))
        gBootServices->DisconnectController(handle, nullptr, nullptr);
    ConnectAll();
}

void RunOptions(LOAD_OPTION_KIND kind)
{
    bool reconnect = false;
    for (LOAD_OPTION_RECORD& option : ReadAllLoadOptions(kind).ValueOr({})) {
        if (option.IsActive() && !IsError(RunLoadOption(option)))
            reconnect |=
                kind == OptionKindDriver && (option.Attributes & LOAD_OPTION_FORCE_RECONNECT);
    }
    if (reconnect)
        ReconnectEverything();
}

bool IsForShell(const LOAD_OPTION_RECORD& option)
{
    const auto* file = DpFindNode<FV_FILE_DEVICE_PATH>(option.FilePath.get());
    return file && file->FvFileName == gShellFileGuid;
}

bool IsForNetwork(const LOAD_OPTION_RECORD& option)
{
    DpView rest = option.FilePath.get();
    return IsAutoCreatedBootOption(option) && LocateDevice(gLoadFileProtocolGuid, rest);
}

// Before the network, where a boot that finds no server takes long to give up.
EFI_STATUS AddShellOption()
{
    const LoadOptions options = TRY(ReadAllLoadOptions(OptionKindBoot));
    if (std::any_of(options.begin(), options.end(), IsForShell))
        return EFI_SUCCESS;
    const DpOwner path = TRY(Require(FindFirmwareFile(gShellFileGuid), EFI_NOT_FOUND));
    LOAD_OPTION_RECORD shell = TRY(InitLoadOptionRecord(
        {.Attributes = LOAD_OPTION_ACTIVE, .Description = u"UEFI Shell", .FilePath = path.get()}));
    return AddLoadOptionToOrder(shell, std::find_if(options.begin(), options.end(), IsForNetwork) -
                                           options.begin());
}

constexpr BootFailureTexts<const char*> kFailureTexts = {
    "  There is too little memory for the boot option's file of %lu bytes.\n",
    "  The boot option names no bootable image.\n",
};

void ReportFailure(const LOAD_OPTION_RECORD& option)
{
    ConsolePrint("Boot%04x (%s) did not boot: %r\n", option.OptionNumber, option.Description,
                 option.Status);
    ExplainFailure(option, [](BOOT_FAILURE reason) { return kFailureTexts[reason]; });
}

// Says whether the image ran and returned success.
bool Try(LOAD_OPTION_RECORD& option)
{
    BootLoadOption(option);
    if (IsError(option.Status))
        ReportFailure(option);
    return !IsError(option.Status);
}

bool TryBootNext()
{
    // Deleted first, so that an option that hangs is not tried again.
    const Result<uint16_t> number = ReadBootNext();
    if (IsError(DeleteVariable(u"BootNext", gGlobalVariableGuid)) || !number)
        return false;
    auto option = LoadOptionFromGlobalVariable(LoadOptionVariableName(OptionKindBoot, *number));
    return option && Try(*option);
}

// What QEMU's bootindex properties ask for: nothing on a machine without them.
PoolArray<uint8_t> ReadDeviceOrder()
{
    const Result<tables::FwCfg> device = tables::FwCfg::Open();
    return device ? device->ReadAll("bootorder").ValueOr({}) : PoolArray<uint8_t>();
}

// The devices that the machine names come first. The stored order is not changed for them, so
// that a machine started without them boots as it did before.
bool TryBootOrder(Bytes deviceOrder)
{
    LoadOptions options = ReadAllLoadOptions(OptionKindBoot).ValueOr({});
    RankByDeviceOrder(options.Span(), deviceOrder);
    for (LOAD_OPTION_RECORD& option : options) {
        if (option.IsActive() && option.IsInBootCategory() && Try(option))
            return true;
    }
    return false;
}

// The front page is no boot option: it would have to be stored, and hidden.
void ShowFrontPage()
{
    const DpOwner path = FindFirmwareFile(gBootManagerMenuFileGuid);
    EFI_HANDLE image = nullptr;
    if (path &&
        !IsError(gBootServices->LoadImage(true, gImageHandle, path.get(), nullptr, 0, &image)) &&
        !IsError(gBootServices->StartImage(image, nullptr, nullptr)))
        return;
    ConsolePrint("The setup screens cannot be shown. Press any key to boot again.\n");
    (void)WaitForKey();
}

} // namespace

void SelectAndBoot()
{
    PublishCapabilities();
    ConnectAllDefaultConsoles();
    WatchForHotKeys();
    RunOptions(OptionKindDriver);
    ConnectEveryController();
    RefreshAutoBootOptions();
    AddShellOption();
    RunOptions(OptionKindSysPrep);

    const uint64_t indications = TakeOsIndications();
    USER_CHOICE choice = AwaitUserChoice();
    if (indications & EFI_OS_INDICATIONS_START_PLATFORM_RECOVERY)
        RunOptions(OptionKindPlatformRecovery);
    if (choice.FrontPage || (indications & EFI_OS_INDICATIONS_BOOT_TO_FW_UI) ||
        (choice.Option && Try(*choice.Option)))
        ShowFrontPage();

    const PoolArray<uint8_t> deviceOrder = ReadDeviceOrder();
    for (;;) {
        if (!TryBootNext() && !TryBootOrder(deviceOrder.Span()))
            RunOptions(OptionKindPlatformRecovery);
        ShowFrontPage();
    }
}

} // namespace standin::selection
