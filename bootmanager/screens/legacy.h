// Boot options for a legacy BIOS, which the screens group by their kind of device.
#pragma once

#include "bootmanager/options/load_option.h"

namespace setup {

// Nothing for any other option.
inline std::optional<uint16_t> LegacyDeviceType(const boot::LOAD_OPTION_RECORD& option)
{
    const auto* node = DpNodeAs<BBS_BBS_DEVICE_PATH>(option.FilePath.get());
    return node ? std::optional(uint16_t{node->DeviceType}) : std::nullopt;
}

} // namespace setup
