// The file in which dmpstore saves variables: records back to back, each with its own CRC.
#pragma once

#include "base/pool_string.h"

namespace shell::debug1 {

struct VARIABLE_RECORD {
    WideString Name;
    EFI_GUID Vendor;
    uint32_t Attributes;
    Bytes Data;
};

Result<PoolArray<uint8_t>> EncodeVariableRecord(const VARIABLE_RECORD& variable);

// All of them, or EFI_VOLUME_CORRUPTED. Their data stays in `file`.
Result<Array<VARIABLE_RECORD>> DecodeVariableRecords(Bytes file);

} // namespace shell::debug1
