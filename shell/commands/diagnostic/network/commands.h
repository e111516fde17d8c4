// The network commands.
#pragma once

#include "base/dxe/protocol.h"
#include "shell/commands/diagnostic/network/messages.h"
#include "shell/commands/frame/command.h"

namespace shell::network1 {

extern const COMMAND kIfconfig, kPing;

// One item of an interface's IPv4 or IPv6 configuration.
template <typename T = uint8_t>
Result<PoolArray<T>> ReadSetting(auto* config, auto type)
{
    return FetchIntoPool<T>([config, type](size_t* size, T* data) {
        return config->GetData(config, type, size, data);
    });
}

// An item that is a record, followed by the tables that it points to.
template <typename RECORD>
Result<PoolPtr<RECORD>> ReadRecord(auto* config, auto type)
{
    PoolArray<uint8_t> bytes = TRY(ReadSetting(config, type));
    TRY(Require(bytes.Size() >= sizeof(RECORD), EFI_DEVICE_ERROR));
    return PoolPtr<RECORD>(reinterpret_cast<RECORD*>(bytes.Release()));
}

} // namespace shell::network1
