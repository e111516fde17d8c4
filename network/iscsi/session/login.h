// The login phase, which takes a new connection through its stages to the full feature phase.
#pragma once

#include "network/iscsi/session/session.h"

namespace iscsi {

// EFI_MEDIA_CHANGED when the target has moved; the session's Redirection then says where to.
EFI_STATUS NegotiateLogin(ISCSI_SESSION& session, ISCSI_CONNECTION& connection);

} // namespace iscsi
