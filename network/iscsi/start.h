// Starting the driver on an adapter: logging in with its attempts, and choosing among paths.
#pragma once

#include "network/iscsi/session/tcp_socket.h"

namespace iscsi {

// EFI_NOT_FOUND when no attempt logs in. The adapter then stays registered, for the form's sake.
EFI_STATUS IscsiStartCommon(const NETWORK_STACK& stack);

} // namespace iscsi
