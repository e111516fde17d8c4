#include "base/dxe/usb_hosts.h"

#include "base/dxe/protocol.h"
#include "uefi/protocol/pci_io.h"

namespace {

bool IsUsbHostController(EFI_HANDLE handle)
{
    constexpr uint32_t kSubclassOffset = 10;
    constexpr uint16_t kSerialBusUsb = 0x0C03; // the class and the subclass
    auto* pci = ProtocolOn<EFI_PCI_IO_PROTOCOL>(handle);
    uint16_t kind = 0;
    return pci && !IsError(pci->Pci.Read(pci, EfiIoWidthUint16, kSubclassOffset, 1, &kind)) &&
           kind == kSerialBusUsb;
}

} // namespace

bool ConnectOnEveryUsbHost(DpView path)
{
    bool connected = false;
    for (EFI_HANDLE handle : HandlesWith(gPciIoProtocolGuid)) {
        if (IsUsbHostController(handle))
            connected |= !IsError(gBootServices->ConnectController(handle, nullptr, path, false));
    }
    return connected;
}
