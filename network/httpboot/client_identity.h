// What the machine says of itself to a DHCP server of either version (RFC 4578, RFC 5970).
#pragma once

#include <array>

#include "base/byte_reader.h"

namespace httpboot {

constexpr uint16_t kArchitectureX64Http = 16;

struct CLIENT_IDENTITY {
    struct {
        uint8_t Type;
        uint8_t MajorVersion;
        uint8_t MinorVersion;
    } Interface;
    std::array<char, 33> VendorClass; // "HTTPClient:Arch:00016:UNDI:003000", without a NUL
};

CLIENT_IDENTITY IdentityOf(EFI_HANDLE controller);

// The system's UUID as the structures of an SMBIOS table store it.
std::optional<EFI_GUID> SystemUuidIn(Bytes structures);
std::optional<EFI_GUID> SystemUuidFromSmbios();

} // namespace httpboot
