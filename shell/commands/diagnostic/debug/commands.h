// The Debug1 commands: a look at memory, devices and variables, and tools for binary files.
#pragma once

#include "shell/commands/diagnostic/debug/messages.h"
#include "shell/commands/frame/command.h"

namespace shell::debug1 {

extern const COMMAND kComp, kDblk, kDmem, kDmpstore, kEficompress, kEfidecompress, kLoadpcirom,
    kMemmap, kMm, kMode, kPci, kSermode, kSetsize, kSetvar, kSmbiosView;

// In the editors' folder.
extern const COMMAND kEdit, kHexedit;

// `fallback` stands for an absent operand. Complains of one that is no hexadecimal number.
Result<uint64_t> HexOperand(const Call& call, size_t index, uint64_t fallback);

// The GUID behind "-guid", or that of the global variables. Complains of a bad one.
Result<EFI_GUID> ChosenVendor(const Call& call);

} // namespace shell::debug1
