// USB I/O: one interface of a USB device. Only its descriptors are asked for here.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gUsbIoProtocolGuid = "2b2f68d6-0cd2-44cf-8e8b-bba20b1b5b75"_guid;

struct EFI_USB_DEVICE_DESCRIPTOR {
    uint8_t Length;
    uint8_t DescriptorType;
    uint16_t BcdUSB;
    uint8_t DeviceClass;
    uint8_t DeviceSubClass;
    uint8_t DeviceProtocol;
    uint8_t MaxPacketSize0;
    uint16_t IdVendor;
    uint16_t IdProduct;
    uint16_t BcdDevice;
    uint8_t StrManufacturer;
    uint8_t StrProduct;
    uint8_t StrSerialNumber;
    uint8_t NumConfigurations;
};
static_assert(sizeof(EFI_USB_DEVICE_DESCRIPTOR) == 18);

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
    using SELF = EFI_USB_IO_PROTOCOL;

    void* UsbControlTransfer;
    void* UsbBulkTransfer;
    void* UsbAsyncInterruptTransfer;
    void* UsbSyncInterruptTransfer;
    void* UsbIsochronousTransfer;
    void* UsbAsyncIsochronousTransfer;
    EFI_STATUS (*UsbGetDeviceDescriptor)(SELF* self, EFI_USB_DEVICE_DESCRIPTOR* descriptor);
    void* UsbGetConfigDescriptor;
    EFI_STATUS(*UsbGetInterfaceDescriptor)
    (SELF* self, EFI_USB_INTERFACE_DESCRIPTOR* descriptor);
    void* UsbGetEndpointDescriptor;
    EFI_STATUS(*UsbGetStringDescriptor)
    (SELF* self, uint16_t language, uint8_t index, char16_t** text);
    EFI_STATUS (*UsbGetSupportedLanguages)(SELF* self, uint16_t** languages, uint16_t* tableSize);
    void* UsbPortReset;
};
static_assert(sizeof(EFI_USB_IO_PROTOCOL) == 104);
