// The platform's settings, through the by-token protocol. Without it they read as 0.
#pragma once

#include "base/dxe/protocol.h"
#include "base/pcd_tokens.h"
#include "uefi/pi/pcd.h"

inline PCD_TOKEN_PROTOCOL* LocatePcdTokenService()
{
    return KeptProtocol<PCD_TOKEN_PROTOCOL>();
}

template <auto Getter>
auto PcdRead(PCD_TOKEN token)
{
    const PCD_TOKEN_PROTOCOL* service = LocatePcdTokenService();
    return service ? (service->*Getter)(token) : decltype((service->*Getter)(token))();
}

template <auto Setter, typename T>
EFI_STATUS PcdWrite(PCD_TOKEN token, T value)
{
    const PCD_TOKEN_PROTOCOL* service = LocatePcdTokenService();
    return service ? (service->*Setter)(token, value) : EFI_NOT_FOUND;
}

constexpr auto PcdRead8 = &PcdRead<&PCD_TOKEN_PROTOCOL::Get8>;
constexpr auto PcdRead16 = &PcdRead<&PCD_TOKEN_PROTOCOL::Get16>;
constexpr auto PcdRead32 = &PcdRead<&PCD_TOKEN_PROTOCOL::Get32>;
constexpr auto PcdRead64 = &PcdRead<&PCD_TOKEN_PROTOCOL::Get64>;
constexpr auto PcdReadBool = &PcdRead<&PCD_TOKEN_PROTOCOL::GetBool>;
constexpr auto PcdWrite8 = &PcdWrite<&PCD_TOKEN_PROTOCOL::Set8, uint8_t>;
constexpr auto PcdWrite32 = &PcdWrite<&PCD_TOKEN_PROTOCOL::Set32, uint32_t>;
