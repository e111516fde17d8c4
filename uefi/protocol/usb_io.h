// USB I/O: one interface of a USB device. Only its descriptor is asked for here.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gUsbIoProtocolGuid = "2b2f68d6-0cd2-44cf-8e8b-bba20b1b5b75"_guid;

struct EFI_USB_INTERFACE_DESCRIPTOR {
    uint8_t Length;
    uint8_t DescriptorType;
    uint8_t InterfaceNumber;
    uint8_t AlternateSetting;
    uint8_t NumEndpoints;
    uint8_t InterfaceClass;
    uint8_t InterfaceSubClass;
    uint8_t InterfaceProtocol;
    uint8_t Interface;
};
static_assert(sizeof(EFI_USB_INTERFACE_DESCRIPTOR) == 9);

struct EFI_USB_IO_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gUsbIoProtocolGuid;

    void* UsbControlTransfer;
    void* UsbBulkTransfer;
    void* UsbAsyncInterruptTransfer;
    void* UsbSyncInterruptTransfer;
    void* UsbIsochronousTransfer;
    void* UsbAsyncIsochronousTransfer;
    void* UsbGetDeviceDescriptor;
    void* UsbGetConfigDescriptor;
    EFI_STATUS(*UsbGetInterfaceDescriptor)
    (EFI_USB_IO_PROTOCOL* self, EFI_USB_INTERFACE_DESCRIPTOR* descriptor);
    void* UsbGetEndpointDescriptor;
    void* UsbGetStringDescriptor;
    void* UsbGetSupportedLanguages;
    void* UsbPortReset;
};
static_assert(sizeof(EFI_USB_IO_PROTOCOL) == 104);
