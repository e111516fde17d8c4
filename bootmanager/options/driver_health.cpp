#include "bootmanager/options/driver_health.h"

#include "base/byte_reader.h"
#include "base/dxe/console.h"
#include "base/dxe/device_path.h"
#include "base/dxe/variable.h"
#include "base/hii/package_list.h"
#include "base/hii/packages.h"
#include "base/hii/strings.h"
#include "base/language.h"
#include "base/scope.h"
#include "bootmanager/options/texts.h"
#include "uefi/protocol/component_name.h"
#include "uefi/protocol/driver_health.h"
#include "uefi/protocol/form_browser.h"

namespace boot {
namespace {

// All zero would turn the repairs off.
constexpr EFI_GUID gDriverHealthFormSetGuid = "4296d9f4-f6fc-4dde-8685-8ce2d79d90f0"_guid;
constexpr EFI_GUID gHealthTextsGuid = "313ad887-c8a6-4687-a0ef-0688182a7310"_guid;
constexpr uint32_t kMaxRepairRounds = 0; // no limit
constexpr unsigned kMaxReconnectRounds = 10;

struct DRIVER_HEALTH_INFO {
    EFI_DRIVER_HEALTH_PROTOCOL* Health;
    EFI_HANDLE Driver;
    EFI_HANDLE Controller;
    EFI_HANDLE Child;
    EFI_DRIVER_HEALTH_STATUS Status;
    PoolPtr<EFI_DRIVER_HEALTH_HII_MESSAGE> Messages;

    // False when the driver does not manage this controller and child.
    bool Query()
    {
        EFI_DRIVER_HEALTH_HII_MESSAGE* messages = nullptr;
        EFI_HII_HANDLE form = nullptr;
        if (IsError(Health->GetHealthStatus(Health, Controller, Child, &Status,
                                            Controller ? &messages : nullptr,
                                            Controller ? &form : nullptr)))
            return false;
        Messages.reset(messages);
        return true;
    }
};

// A healthy driver is not asked about its controllers.
Array<DRIVER_HEALTH_INFO> CollectDriverHealth()
{
    Array<DRIVER_HEALTH_INFO> entries;
    for (EFI_HANDLE driver : HandlesWith(gDriverHealthProtocolGuid)) {
        DRIVER_HEALTH_INFO whole = {ProtocolOn<EFI_DRIVER_HEALTH_PROTOCOL>(driver), driver};
        if (!whole.Query() || whole.Status == EfiDriverHealthStatusHealthy)
            continue;

        const auto note = [&](EFI_HANDLE controller, EFI_HANDLE child) {
            DRIVER_HEALTH_INFO entry = {whole.Health, driver, controller, child};
            return entry.Query() && entries.Append(std::move(entry));
        };
        const PoolArray<EFI_HANDLE> handles = LocateAllHandles().ValueOr({});
        for (EFI_HANDLE controller : handles) {
            if (!note(controller, nullptr))
                continue;
            for (EFI_HANDLE child : handles)
                note(controller, child);
        }
    }
    return entries;
}

WideString ControllerDisplayName(const DRIVER_HEALTH_INFO& entry)
{
    auto* names =
        ProtocolOn<EFI_COMPONENT_NAME2_PROTOCOL>(entry.Driver, gComponentName2ProtocolGuid);
    NarrowString language = NarrowString::Missing();
    if (names) {
        language = PickBestLanguage(names->SupportedLanguages, LANGUAGE_CODES::Rfc4646,
                                    {PlatformLanguage(), "en-US"});
    } else if ((names = ProtocolOn<EFI_COMPONENT_NAME_PROTOCOL>(entry.Driver,
                                                                gComponentNameProtocolGuid))) {
        const auto chosen = ReadGlobalVariableAlloc(u"Lang").ValueOr({});
        language = PickBestLanguage(names->SupportedLanguages, LANGUAGE_CODES::Iso639,
                                    {TextIn<char>(chosen), "eng"});
    }

    const char16_t* name = nullptr;
    if (language && !IsError(names->GetControllerName(names, entry.Controller, entry.Child,
                                                      language.CStr(), &name)))
        return WideString(name);
    return DpToText(DpOfHandle(entry.Child ? entry.Child : entry.Controller));
}

void PrintHealthMessages(const DRIVER_HEALTH_INFO& entry)
{
    const EFI_DRIVER_HEALTH_HII_MESSAGE* message = entry.Messages.get();
    if (message && message->HiiHandle)
        ConsolePrint(FetchHiiString(Msg::HealthController), ControllerDisplayName(entry));
    for (; message && message->HiiHandle; message++) {
        if (const WideString text = FetchHiiString({message->HiiHandle, message->StringId}))
            ConsolePrint(FetchHiiString(Msg::HealthMessage), text);
    }
}

EFI_STATUS RepairNotify(size_t value, size_t limit)
{
    ConsolePrint(FetchHiiString(Msg::RepairProgress), value, limit);
    return EFI_SUCCESS;
}

bool ShowHealthForm()
{
    auto* browser = LocateProtocolOrNull<EFI_FORM_BROWSER2_PROTOCOL>();
    for (EFI_HII_HANDLE list : CollectHiiHandles()) {
        if (browser && !IsError(browser->SendForm(browser, &list, 1, &gDriverHealthFormSetGuid, 0,
                                                  nullptr, nullptr)))
            return true;
    }
    return false;
}

// Says whether anything was done, so that another round could find things changed.
bool RepairRound()
{
    bool repaired = false;
    bool needsConfiguration = false;
    for (DRIVER_HEALTH_INFO& entry : CollectDriverHealth()) {
        if (entry.Status == EfiDriverHealthStatusRepairRequired) {
            PrintHealthMessages(entry);
            if (IsError(entry.Health->Repair(entry.Health, entry.Controller, entry.Child,
                                             RepairNotify)))
                continue;
            repaired = true;
            entry.Query();
        }
        needsConfiguration |= entry.Status == EfiDriverHealthStatusConfigurationRequired;
    }
    return (needsConfiguration && ShowHealthForm()) || repaired;
}

// Says whether any controller was reconnected.
bool ReconnectWhereRequired(bool& needsReboot)
{
    bool reconnected = false;
    for (const DRIVER_HEALTH_INFO& entry : CollectDriverHealth()) {
        PrintHealthMessages(entry);
        needsReboot |= entry.Status == EfiDriverHealthStatusRebootRequired;
        if (entry.Status != EfiDriverHealthStatusReconnectRequired)
            continue;
        if (IsError(gBootServices->DisconnectController(entry.Controller, nullptr, nullptr))) {
            needsReboot = true;
        } else {
            gBootServices->ConnectController(entry.Controller, nullptr, nullptr, true);
            reconnected = true;
        }
    }
    return reconnected;
}

} // namespace

void RepairAllControllers()
{
    // Most machines have no driver that reports its health, and a boot need not pay for its texts.
    if (GuidIsZero(gDriverHealthFormSetGuid) || HandlesWith(gDriverHealthProtocolGuid).Size() == 0)
        return;
    // The lines of the repairs need these texts, and nothing after them.
    const RegisteredPackageList texts(
        RegisterHiiPackageList(gHealthTextsGuid, gImageHandle, {gStrings.Packages}));
    const ScopedValue lookedUpThere(gStrings.Handle, texts.get());

    bool needsReboot = false;
    for (unsigned reconnects = 0; reconnects <= kMaxReconnectRounds; reconnects++) {
        for (uint32_t round = 1; RepairRound() && round != kMaxRepairRounds; round++) {
        }
        if (!ReconnectWhereRequired(needsReboot))
            break;
    }
    if (needsReboot)
        gRuntimeServices->ResetSystem(EfiResetWarm, EFI_SUCCESS, 0, nullptr);
}

} // namespace boot
