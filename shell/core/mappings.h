// Short names, such as "FS0:" and "BLK1:", for file systems and block devices.
#pragma once

#include "base/dxe/device_path.h"
#include "base/list.h"
#include "base/pool_string.h"

namespace shell {

struct MAPPING_ENTRY {
    LINK_NODE Link;
    DpOwner DevicePath;
    WideString MapName;          // with its ':'
    WideString CurrentDirectory; // "\efi", or empty at the root
};

// In the order they were made.
const OwningList<&MAPPING_ENTRY::Link>& MappingList();

// The mapping of the current directory, or null. It never points to a freed entry.
extern MAPPING_ENTRY* gCurrentMapping;

// The name includes its ':', and compares without regard to case.
MAPPING_ENTRY* FindMappingByName(WideView name);

// With `extendPath` the mapping's tool, boot and root directories join the variable "path".
EFI_STATUS AddMapping(WideView name, DpView path, bool extendPath = false);

// Adds the mapping and then removes an older one of that name, which `name` and `path` may point
// into. A current mapping that stays on its device stays current, in its directory.
EFI_STATUS ReplaceMapping(WideView name, DpView path);

void RemoveMapping(MAPPING_ENTRY& mapping);
void RemoveAllMappings();

// Starts afresh, also with "path". EFI_NOT_FOUND when there is nothing to map.
EFI_STATUS BuildInitialMappings();

// Names the file systems that have no mapping yet.
EFI_STATUS MapNewFileSystems();

} // namespace shell
