// USB host controllers, found by their PCI class, for paths that name a USB device by its class
// or its serial number and so may lead through any of them.
#pragma once

#include "base/device_path.h"

// Connects `path` below every USB host controller; says whether any of them took it.
bool ConnectOnEveryUsbHost(DpView path);
