// Bringing an adapter's attempts from their variables into the list, with the DHCP runs they need.
#pragma once

#include "network/iscsi/session/tcp_socket.h"

namespace iscsi {

struct NEEDED_SERVICES {
    bool Dhcp = false;
    bool Dns = false;
};

// By the stored attempts, whether or not they are loaded.
NEEDED_SERVICES ServicesNeededForNic(const NETWORK_STACK& stack);

// EFI_NOT_FOUND when no adapter has an attempt that is enabled.
EFI_STATUS LoadAttemptsForNic(const NETWORK_STACK& stack, uint8_t nicIndex);

} // namespace iscsi
