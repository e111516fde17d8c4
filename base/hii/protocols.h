// The firmware's HII protocols, each null while it is absent.
#pragma once

#include "base/dxe/protocol.h"
#include "uefi/protocol/hii_config_routing.h"
#include "uefi/protocol/hii_database.h"
#include "uefi/protocol/hii_string.h"

constexpr auto HiiDatabase = KeptProtocol<EFI_HII_DATABASE_PROTOCOL>;
constexpr auto HiiString = KeptProtocol<EFI_HII_STRING_PROTOCOL>;
constexpr auto HiiConfigRouting = KeptProtocol<EFI_HII_CONFIG_ROUTING_PROTOCOL>;
