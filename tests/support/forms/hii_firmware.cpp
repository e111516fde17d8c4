/*
 * Replaces the boot services that a form driver needs with ones that work on process-wide state.
 * Install adds rows to gInstalled and then runs the callback in gOnInstall, while Locate and
 * HandleProtocol search those rows. The constructor puts the services in place before it installs
 * protocols through them, and the destructor empties the same state.
 */
#include "tests/support/forms/hii_firmware.h"

#include <cstdarg>
#include <functional>
#include <vector>

#include "base/device_path.h"
#include "base/format.h"
#include "standin/hii/browser.h"
#include "standin/hii/protocols.h"
#include "standin/hii/visit.h"
#include "uefi/protocol/device_path_text.h"
#include "uefi/protocol/device_path_utilities.h"

namespace {

using namespace standin::hii;

// One interface on one handle. Announced tells whether a Locate with a registration has already
// returned it.
struct INSTALLED {
    EFI_HANDLE Handle;
    EFI_GUID Guid;
    void* Interface;
    bool Announced;
};

std::vector<INSTALLED> gInstalled;
std::function<void()> gOnInstall;

EFI_STATUS Signal(EFI_EVENT)
{
    // The callback is copied first, because it may close the event while it runs, which clears
    // gOnInstall.
    if (const auto notify = gOnInstall)
        notify();
    return EFI_SUCCESS;
}

EFI_STATUS Install(EFI_HANDLE* handle, ...)
{
    // A null handle gets the next number as its value, so the first is 1 and none is null. A
    // handle that is already set gains further interfaces.
    static uint64_t lastHandle = 0;
    *handle = *handle ? *handle : PointerTo(++lastHandle);
    va_list pairs;
    va_start(pairs, handle);
    while (const auto* guid = va_arg(pairs, const EFI_GUID*))
        gInstalled.push_back({*handle, *guid, va_arg(pairs, void*)});
    va_end(pairs);
    // Signalled only after all the pairs are in the table, so the callback can find each of them.
    return Signal(nullptr);
}

EFI_STATUS Uninstall(EFI_HANDLE handle, ...)
{
    std::erase_if(gInstalled, [handle](const INSTALLED& one) { return one.Handle == handle; });
    return EFI_SUCCESS;
}

EFI_STATUS Locate(const EFI_GUID* guid, void* registration, void** interface)
{
    for (INSTALLED& one : gInstalled) {
        // With a registration, each row is returned once: the exchange marks it, and later calls
        // pass over it until EFI_NOT_FOUND ends the caller's loop. Without one, the mark is
        // neither read nor set.
        if (one.Guid == *guid && (!registration || !std::exchange(one.Announced, true))) {
            *interface = one.Interface;
            return EFI_SUCCESS;
        }
    }
    return EFI_NOT_FOUND;
}

EFI_STATUS HandleProtocol(EFI_HANDLE handle, const EFI_GUID* guid, void** interface)
{
    for (const INSTALLED& one : gInstalled) {
        if (one.Handle == handle && one.Guid == *guid) {
            *interface = one.Interface;
            return EFI_SUCCESS;
        }
    }
    return EFI_UNSUPPORTED;
}

void OfferEvent(EFI_BOOT_SERVICES& services)
{
    services.CreateEvent = [](uint32_t, EFI_TPL, EFI_EVENT_NOTIFY notify, void* context,
                              EFI_EVENT* event) {
        // The address of gOnInstall serves as the event. There is just one, so creating another
        // replaces the callback.
        gOnInstall = [=] { notify(&gOnInstall, context); };
        *event = &gOnInstall;
        return EFI_SUCCESS;
    };
    // The event doubles as the registration, which Locate needs only to be non-null. The GUID is
    // ignored, so the callback runs for any protocol that arrives.
    services.RegisterProtocolNotify = [](const EFI_GUID*, EFI_EVENT event, void** registration) {
        *registration = event;
        return EFI_SUCCESS;
    };
    services.CloseEvent = [](EFI_EVENT) {
        gOnInstall = nullptr;
        return EFI_SUCCESS;
    };

    // A notification waits while the priority is raised.
    services.SignalEvent = [](EFI_EVENT) { return EFI_SUCCESS; };
    // Being static, it is read only once: taking it again after the replacement below would make
    // the lambda call itself.
    static const auto restore = services.RestoreTPL;
    services.RestoreTPL = [](EFI_TPL tpl) {
        restore(tpl);
        // This runs whether or not anything was signalled, so the callback must cope with finding
        // nothing new.
        Signal(nullptr);
    };
}

// Every path here is one vendor node.
EFI_DEVICE_PATH_UTILITIES_PROTOCOL gPathUtilities = {
    .AppendDeviceNode = [](DpView,
                           DpView node) { return DpOfNode(BytesAt(node, node->Length)).release(); },
};
EFI_DEVICE_PATH_TO_TEXT_PROTOCOL gPathToText = {
    .ConvertDevicePathToText =
        [](DpView path, bool, bool) {
            return Format(u"%g", DpNodeAs<HARDWARE_VENDOR_DEVICE_PATH>(path)->Guid).Release();
        },
};

} // namespace

HiiFirmware::HiiFirmware()
{
    BootServices.InstallMultipleProtocolInterfaces = Install;
    BootServices.UninstallMultipleProtocolInterfaces = Uninstall;
    BootServices.LocateProtocol = Locate;
    BootServices.HandleProtocol = HandleProtocol;
    OfferEvent(BootServices);
    OfferVariables();

    EFI_HANDLE handle = nullptr;
    InstallProtocols(handle, {&gPathUtilities, &gPathToText});
    InstallProtocols(handle, {&gDatabase, &gStringProtocol, &gConfigRouting, &gKeywordHandler,
                              &gFormBrowser, &gFormBrowserExtension});
    gStrings.Handle = RegisterHiiPackageList({}, nullptr, {gStrings.Packages});
}

// The next test's firmware starts as if from a reset: no protocols, no event and no package lists.
HiiFirmware::~HiiFirmware()
{
    // The first list is looked up afresh on each pass, since removal changes the collection.
    while (!AllPackageLists().IsEmpty())
        gDatabase.RemovePackageList(&gDatabase, AllPackageLists().First()->Handle);
    gStrings.Handle = nullptr;
    Visit::ForgetResetRequired();
    gInstalled.clear();
    gOnInstall = nullptr;
}
