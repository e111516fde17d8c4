// Connecting controllers: all of them, or those along one device path.
#pragma once

#include "base/dxe/device_path.h"

namespace boot {

// Again and again, for as long as that lets the firmware dispatch more drivers.
void ConnectEveryController();

// The same, with the consoles before and after.
void ConnectAll();

// Gives the last handle that was connected on the way.
Result<EFI_HANDLE> ConnectDevicePath(DpView path);

// A node that names a USB device by its class or its serial number, wherever it is plugged in.
inline bool IsUsbShortForm(DpView node)
{
    return DpNodeIs<USB_CLASS_DEVICE_PATH>(node) || DpNodeIs<USB_WWID_DEVICE_PATH>(node);
}

// Asks every USB host controller for the device. EFI_NOT_FOUND when none connects.
EFI_STATUS ConnectUsbShortForm(DpView path);

} // namespace boot
