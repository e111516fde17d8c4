// Any bytes as a file of saved variables.
#include "shell/commands/diagnostic/debug/variable_records.h"
#include "tests/support/firmware/firmware.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Firmware firmware;
    (void)shell::debug1::DecodeVariableRecords({data, size});
    return 0;
}
