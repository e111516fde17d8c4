#include "shell/commands/standard/driver1/consoles.h"

#include "base/dxe/device_path.h"
#include "base/dxe/usb_hosts.h"
#include "base/dxe/variable.h"
#include "uefi/protocol/pci_root_bridge_io.h"

namespace shell::driver1 {
namespace {

constexpr const char16_t* kConsoleVariables[] = {u"ConInDev", u"ConOutDev", u"ErrOutDev",
                                                 u"ErrOut",   u"ConIn",     u"ConOut"};

// Each connection makes the next stretch of the path appear.
EFI_STATUS ConnectDevicePath(DpView path)
{
    for (EFI_HANDLE previous = nullptr;;) {
        DpView rest = path;
        EFI_HANDLE deepest = TRY(LocateDevice(gDevicePathProtocolGuid, rest));
        TRY(Require(deepest != std::exchange(previous, deepest), EFI_NOT_FOUND));
        TRY(gBootServices->ConnectController(deepest, nullptr, rest, false));
        if (DpIsEndOfPath(rest))
            return EFI_SUCCESS;
    }
}

EFI_STATUS ConnectPciRootBridges()
{
    const PoolArray<EFI_HANDLE> bridges = TRY(LocateHandles(gPciRootBridgeIoProtocolGuid));
    for (EFI_HANDLE bridge : bridges)
        gBootServices->ConnectController(bridge, nullptr, nullptr, false);
    return EFI_SUCCESS;
}

EFI_STATUS ConnectConsoleVariable(const char16_t* name)
{
    const PoolArray<uint8_t> value = TRY(ReadGlobalVariableAlloc(name));
    DpView instances = TRY(Require(DpFromBytes(value.Span()), EFI_UNSUPPORTED));
    bool connected = false;
    while (const DpOwner instance = instances ? DpNextInstance(instances) : nullptr) {
        const DpView path = instance.get();
        if (DpNodeIs<USB_CLASS_DEVICE_PATH>(path) || DpNodeIs<USB_WWID_DEVICE_PATH>(path)) {
            TRY(ConnectPciRootBridges());
            connected |= ConnectOnEveryUsbHost(path);
        } else {
            connected |= !IsError(ConnectDevicePath(path));
        }
    }
    return Require(connected, EFI_NOT_FOUND);
}

} // namespace

EFI_STATUS ConnectAllConsoles()
{
    bool all = true;
    for (const char16_t* name : kConsoleVariables)
        all &= !IsError(ConnectConsoleVariable(name));
    return Require(all, EFI_DEVICE_ERROR);
}

} // namespace shell::driver1
