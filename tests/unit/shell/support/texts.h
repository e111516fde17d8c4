// Wide texts as GoogleTest can print them, and firmware enough for code that only compares names.
#pragma once

#include <string>

#include "base/pool_string.h"
#include "tests/support/fake_firmware.h"

inline std::string Plain(WideView text)
{
    return {text.begin(), text.end()};
}

struct FirmwareWithoutProtocols : FakeFirmware {
    FirmwareWithoutProtocols()
    {
        BootServices.LocateProtocol = [](const EFI_GUID*, void*, void**) { return EFI_NOT_FOUND; };
    }
};
