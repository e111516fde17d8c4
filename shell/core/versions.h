// What the shell says of itself and of the firmware it runs on: in its banner, in ver and in its
// read-only variables.
#pragma once

#include "base/dxe/tables.h"

namespace shell {

constexpr const char16_t* kSupportLevelNames[] = {u"Minimal", u"Scripting", u"Basic",
                                                  u"Interactive"};
constexpr uint32_t kShellSupportLevel = 3;
constexpr const char16_t* kShellSupportLevelName = kSupportLevelNames[kShellSupportLevel];
constexpr uint32_t kShellMajorVersion = 2;
constexpr uint32_t kShellMinorVersion = 2;
constexpr const char16_t* kFirmwareFamily = u"Brov";

struct UEFI_VERSION {
    uint32_t Major;
    uint32_t Minor;
};

// The system table's revision keeps the major version in its upper half.
inline UEFI_VERSION RunningUefiVersion()
{
    constexpr unsigned kMajorShift = 16;
    const uint32_t revision = gSystemTable->Hdr.Revision;
    return {revision >> kMajorShift, revision & ((1u << kMajorShift) - 1)};
}

} // namespace shell
