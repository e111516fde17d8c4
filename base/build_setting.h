// Constants that a variant of an image may be built with another value of (kestry_variant).
#pragma once

#include <cstdint>
#include <string_view>

// A variant's is "Name=value Name=value ", in decimal.
#ifndef KESTRY_SETTINGS
#define KESTRY_SETTINGS ""
#endif

// constexpr bool kSerialOutput = BuildSetting("SerialOutput", false);
template <typename T>
static consteval T BuildSetting(std::string_view name, T usualValue)
{
    for (std::string_view rest = KESTRY_SETTINGS; !rest.empty();) {
        const std::string_view setting = rest.substr(0, rest.find(' '));
        rest.remove_prefix(setting.size() + 1);
        if (setting.substr(0, setting.find('=')) != name)
            continue;
        uint64_t value = 0;
        for (const char digit : setting.substr(name.size() + 1))
            value = value * 10 + (digit - '0');
        return static_cast<T>(value);
    }
    return usualValue;
}
