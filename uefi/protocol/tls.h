// TLS: its service binding, which a controller carries where the firmware can speak HTTPS on it.
#pragma once

#include "uefi/protocol/service_binding.h"

inline constexpr EFI_GUID gTlsServiceBindingGuid = "952cb795-ff36-48cf-a249-4df486d6ab8d"_guid;
