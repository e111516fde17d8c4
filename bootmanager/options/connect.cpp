#include "bootmanager/options/connect.h"

#include "base/dxe/tpl.h"
#include "bootmanager/options/consoles.h"
#include "uefi/protocol/pci_io.h"

namespace boot {
namespace {

EFI_STATUS DispatchMoreDrivers()
{
    const EFI_DXE_SERVICES* services = DxeServices();
    return services && CurrentTpl() == TPL_APPLICATION ? services->Dispatch() : EFI_NOT_FOUND;
}

bool IsUsbHostController(EFI_HANDLE handle)
{
    constexpr uint32_t kClassCodeOffset = 9;
    constexpr uint8_t kSerialBusClass = 0x0C;
    constexpr uint8_t kUsbSubclass = 0x03;
    struct {
        uint8_t Interface, Subclass, BaseClass;
    } code = {};

    auto* pci = ProtocolOn<EFI_PCI_IO_PROTOCOL>(handle);
    return pci &&
           !IsError(pci->Pci.Read(pci, EfiIoWidthUint8, kClassCodeOffset, sizeof(code), &code)) &&
           code.BaseClass == kSerialBusClass && code.Subclass == kUsbSubclass;
}

} // namespace

void ConnectEveryController()
{
    do {
        for (EFI_HANDLE handle : LocateAllHandles().ValueOr({}))
            gBootServices->ConnectController(handle, nullptr, nullptr, true);
    } while (!IsError(DispatchMoreDrivers()));
}

void ConnectAll()
{
    ConnectAllDefaultConsoles();
    ConnectEveryController();
    ConnectAllDefaultConsoles();
}

Result<EFI_HANDLE> ConnectDevicePath(DpView path)
{
    TRY(Require(DpIsValid(path), EFI_INVALID_PARAMETER));
    for (EFI_HANDLE previous = nullptr;;) {
        DpView rest = path;
        EFI_HANDLE handle = TRY(LocateDevice(gDevicePathProtocolGuid, rest));
        if (handle == std::exchange(previous, handle))
            TRY(DispatchMoreDrivers());
        if (const EFI_STATUS status =
                gBootServices->ConnectController(handle, nullptr, rest, false);
            status != EFI_NOT_FOUND)
            TRY(status);
        if (DpIsEndType(rest))
            return handle;
    }
}

EFI_STATUS ConnectUsbShortForm(DpView path)
{
    TRY(Require(IsUsbShortForm(path), EFI_INVALID_PARAMETER));
    bool connected = false;
    for (EFI_HANDLE handle : HandlesWith(gPciIoProtocolGuid))
        connected |= IsUsbHostController(handle) &&
                     !IsError(gBootServices->ConnectController(handle, nullptr, path, false));
    return Require(connected, EFI_NOT_FOUND);
}

} // namespace boot
