// Looking a host's name up through the adapter's DNS protocol, for the length of one call.
#pragma once

#include "base/result.h"
#include "uefi/protocol/dns.h"

// The first address the name servers give for `name`. The resolver is a temporary child of
// `controller`, configured by `config` and reset before this returns.
Result<EFI_IPv4_ADDRESS> LookUpHost(EFI_HANDLE controller, const EFI_DNS4_CONFIG_DATA& config,
                                    const char16_t* name);
Result<EFI_IPv6_ADDRESS> LookUpHost(EFI_HANDLE controller, const EFI_DNS6_CONFIG_DATA& config,
                                    const char16_t* name);
