// The four protocols through which the settings are served.
#pragma once

#include "platform/pcd/store.h"

namespace pcd {

// Their members take no interface pointer, so they all serve this one store.
extern PoolPtr<Store> gStore;

extern const PCD_TOKEN_PROTOCOL gTokenProtocol;
extern const EFI_PCD_PROTOCOL gPiProtocol;
extern const PCD_TOKEN_INFO_PROTOCOL gTokenInfoProtocol;
extern const EFI_GET_PCD_INFO_PROTOCOL gPiInfoProtocol;

} // namespace pcd
