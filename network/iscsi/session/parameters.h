// A session's operational parameters, and their negotiation.
#pragma once

#include "network/iscsi/session/login_keys.h"

namespace iscsi {

// At first, what the initiator offers. Neither side uses digests, and data always comes in order.
struct OPERATIONAL_PARAMETERS {
    uint32_t ErrorRecoveryLevel = 0;
    bool InitialR2T = false;
    bool ImmediateData = true;
    uint32_t TargetMaxRecvDataSegmentLength = 8 * kKiB;
    uint32_t MaxBurstLength = 256 * kKiB;
    uint32_t FirstBurstLength = 64 * kKiB;
    uint32_t MaxConnections = 1;
    uint32_t DefaultTime2Wait = 2;
    uint32_t DefaultTime2Retain = 20;
    uint32_t MaxOutstandingR2T = 1;

    bool ParamNegotiated = false; // a response has answered the offer

    void AddOperationalKeys(NarrowString& keys) const;

    // The first response must answer every offer. No response may have a key that is not known.
    EFI_STATUS ProcessOperationalResponse(KeyValueList& answers);
};

} // namespace iscsi
