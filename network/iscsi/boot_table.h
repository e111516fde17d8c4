// The iBFT, by which the operating system takes over the boot disk.
#pragma once

#include "base/result.h"
#include "network/iscsi/settings/attempt_record.h"

namespace iscsi {

// Replaces our table with one of `boot` and the other attempts that have earned a place. Without a
// boot attempt it only removes the table.
EFI_STATUS PublishBootFirmwareTable(const ISCSI_ATTEMPT_RECORD* boot);

} // namespace iscsi
