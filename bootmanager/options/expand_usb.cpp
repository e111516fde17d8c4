// Finding a USB device by its class or by its serial number.
#include "base/byte_reader.h"
#include "bootmanager/options/connect.h"
#include "bootmanager/options/expand.h"
#include "bootmanager/options/usb_device.h"

namespace boot {
namespace {

// All ones stands for any value.
template <typename T>
bool Admits(T wanted, T actual)
{
    return wanted == actual || wanted == static_cast<T>(-1);
}

struct USB_DEVICE {
    EFI_USB_IO_PROTOCOL* Io;
    EFI_USB_DEVICE_DESCRIPTOR Device;
    EFI_USB_INTERFACE_DESCRIPTOR Interface;

    bool Matches(const USB_CLASS_DEVICE_PATH& node) const
    {
        // A device of class 0 leaves it to each interface to say what it is.
        const bool own = Device.DeviceClass != 0;
        return Admits(node.VendorId, Device.IdVendor) && Admits(node.ProductId, Device.IdProduct) &&
               Admits(node.DeviceClass, own ? Device.DeviceClass : Interface.InterfaceClass) &&
               Admits(node.DeviceSubClass,
                      own ? Device.DeviceSubClass : Interface.InterfaceSubClass) &&
               Admits(node.DeviceProtocol,
                      own ? Device.DeviceProtocol : Interface.InterfaceProtocol);
    }

    bool Matches(const USB_WWID_DEVICE_PATH& node) const
    {
        return node.InterfaceNumber == Interface.InterfaceNumber &&
               node.VendorId == Device.IdVendor && node.ProductId == Device.IdProduct &&
               SerialNumberEndsWith(TextIn<char16_t>(DpNodeData(node)));
    }

    bool SerialNumberEndsWith(WideView ending) const
    {
        uint16_t* languages = nullptr;
        uint16_t size = 0;
        if (Device.StrSerialNumber == 0 ||
            IsError(Io->UsbGetSupportedLanguages(Io, &languages, &size)))
            return false;
        return std::any_of(languages, languages + size / sizeof(uint16_t), [&](uint16_t language) {
            return ReadUsbString(Io, language, Device.StrSerialNumber).View().ends_with(ending);
        });
    }
};

bool DeviceMatches(EFI_HANDLE handle, DpView node)
{
    USB_DEVICE usb = {ProtocolOn<EFI_USB_IO_PROTOCOL>(handle)};
    if (!usb.Io || IsError(usb.Io->UsbGetDeviceDescriptor(usb.Io, &usb.Device)) ||
        IsError(usb.Io->UsbGetInterfaceDescriptor(usb.Io, &usb.Interface)))
        return false;
    if (const auto* byClass = DpNodeAs<USB_CLASS_DEVICE_PATH>(node))
        return usb.Matches(*byClass);
    const auto* bySerial = DpNodeAs<USB_WWID_DEVICE_PATH>(node);
    return bySerial && usb.Matches(*bySerial);
}

} // namespace

bool ExpandUsbShortForm(DpView path, DpView usbNode, PathVisitor accept)
{
    if (usbNode == path)
        ConnectUsbShortForm(path);
    for (EFI_HANDLE handle : HandlesWith(gUsbIoProtocolGuid)) {
        const DpView device = DpOfHandle(handle);
        if (!device || !DpStartsWith(device, DpBytesBefore(path, usbNode)) ||
            !DeviceMatches(handle, usbNode))
            continue;
        if (const DpOwner fullPath = FirstExpansion(device, DpNextNode(usbNode));
            fullPath && accept(fullPath.get()))
            return true;
    }
    return false;
}

} // namespace boot
