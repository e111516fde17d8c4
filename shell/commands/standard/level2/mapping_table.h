// The table of devices and their names that `map` prints.
#pragma once

#include "base/dxe/device_path.h"
#include "shell/commands/standard/level2/commands.h"

namespace shell::level2 {

// A device is listed when it has the name or a name of the type. Without a name, so is one that has
// a name of a chosen kind.
struct MAPPING_QUERY {
    bool Verbose = false;
    bool Consistent = false;        // "HD0b:"
    bool Normal = false;            // "FS0:", "BLK1:"
    WideView Type;                  // "hd", "cd" or "fp"
    const char16_t* Name = nullptr; // a pattern, with or without its ':'
};

// An empty table is reported, but is no failure.
EFI_STATUS ListMappings(const Call& call, const MAPPING_QUERY& query, bool withHeader = true);

// The first of the device's names that matches the pattern; EFI_NOT_FOUND when none does.
Result<WideString> MatchingNameOf(EFI_HANDLE device, const char16_t* pattern);

WideString WithColon(WideView name);

} // namespace shell::level2
