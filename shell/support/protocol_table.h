// The protocols that the shell knows by name from the start.
#pragma once

#include "shell/support/handle_parsing.h"
#include "shell/support/protocol_dumpers.h"

namespace shell {

// For a name whose GUID is not known to us from a public standard. Such a row matches nothing.
inline constexpr EFI_GUID kNoGuid = {};

struct PROTOCOL_NAME_ROW {
    EFI_GUID Guid;
    handle_parsing::Msg NameStringId;
    PROTOCOL_DUMP_ROUTINE Dump = nullptr;
};

using ProtocolNameRows = std::span<const PROTOCOL_NAME_ROW>;

// Those of firmware that runs as a program of an operating system.
extern const ProtocolNameRows gSimulatorProtocolRows;
extern const ProtocolNameRows gMainProtocolRows;

} // namespace shell
