// The network commands.
#pragma once

#include "base/dxe/config_items.h"
#include "shell/commands/diagnostic/network/messages.h"
#include "shell/commands/frame/command.h"

namespace shell::network1 {

extern const COMMAND kIfconfig, kPing;

// An item that is a record, followed by the tables that it points to.
template <typename RECORD>
Result<PoolPtr<RECORD>> ReadRecord(auto* config, auto type)
{
    PoolArray<uint8_t> bytes = TRY(ReadConfigItem(config, type));
    TRY(Require(bytes.Size() >= sizeof(RECORD), EFI_DEVICE_ERROR));
    return PoolPtr<RECORD>(reinterpret_cast<RECORD*>(bytes.Release()));
}

} // namespace shell::network1
