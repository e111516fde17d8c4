#include "bootmanager/options/connect.h"

#include "base/dxe/tpl.h"
#include "base/dxe/usb_hosts.h"
#include "bootmanager/options/consoles.h"

namespace boot {
namespace {

EFI_STATUS DispatchMoreDrivers()
{
    const EFI_DXE_SERVICES* services = DxeServices();
    return services && CurrentTpl() == TPL_APPLICATION ? services->Dispatch() : EFI_NOT_FOUND;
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
    return Require(ConnectOnEveryUsbHost(path), EFI_NOT_FOUND);
}

} // namespace boot
