// The machine's SMBIOS table, in the configuration table and behind the SMBIOS protocol.
#pragma once

#include "base/memory.h"

namespace standin::tables {

// Takes an entry point of either kind that lacks its address and checksums, and the structures.
// Adds the firmware's own structure unless there is one.
EFI_STATUS PublishSmbios(Bytes entryPoint, Bytes structures);

} // namespace standin::tables
