// What a USB device says about itself.
#pragma once

#include "base/pool_string.h"
#include "uefi/protocol/usb_io.h"

namespace boot {

// Empty when it cannot be read.
inline WideString ReadUsbString(EFI_USB_IO_PROTOCOL* usb, uint16_t language, uint8_t index)
{
    char16_t* text = nullptr;
    const EFI_STATUS status = usb->UsbGetStringDescriptor(usb, language, index, &text);
    return IsError(status) || !text ? WideString() : WideString::Adopt(text);
}

} // namespace boot
