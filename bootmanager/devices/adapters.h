// Which network adapters a form set is about.
#pragma once

#include "base/hii/packages.h"

namespace device_manager {

// Each as "MAC:52:54:00:12:34:56", with "\0064" behind it for a VLAN.
using AdapterNames = Array<WideString>;

// The adapter in the path of the list's driver, or else the ports of its PCI controller.
Result<AdapterNames> AdaptersOfPackageList(EFI_HII_HANDLE list);

inline bool Contains(const AdapterNames& names, WideView name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace device_manager
