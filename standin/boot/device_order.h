// The devices that QEMU's bootindex properties put first. QEMU lists them in its firmware
// configuration file "bootorder", one OpenFirmware path a line, such as
// "/pci@i0cf8/pci-bridge@1e/scsi@3/disk@0,0" for a disk behind a bridge. The "HALT" that
// `-boot strict=on` puts after them names nothing: the rest of the boot order still follows.
#pragma once

#include "bootmanager/options/load_option.h"

namespace standin::selection {

// Whether the line names the PCI device of a path that begins PciRoot(0x0)/Pci(..)/..: the segments
// after the host bridge give the device and function of each Pci node in turn, and what follows
// them, such as the disk on a controller, is left aside. Any other line names nothing.
bool LineNamesDevice(NarrowView line, DpView path);

// Moves the options whose device a line of the file names to the front, in the order of the lines,
// and keeps the order of the rest behind them. A short form goes with the device that holds it (see
// boot::DeviceHolding), looked up once, and only where a line may name a device. The file's text
// ends at its first NUL. Without memory for the look-up, a short form goes with its own path.
void RankByDeviceOrder(std::span<boot::LOAD_OPTION_RECORD> options, Bytes bootOrderFile);

} // namespace standin::selection
