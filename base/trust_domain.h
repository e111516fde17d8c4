// Running as a trust-domain guest: asking the host for what the guest cannot do itself.
#pragma once

#include <optional>

#include "base/machine.h"

inline bool IsTrustDomainGuest()
{
    return ConfidentialGuestKind() == GUEST_KIND::TrustDomain;
}

// Sub-functions of the guest-host communication interface.
enum class HOST_REQUEST : uint64_t { Halt = 12, PortIo = 30, Mmio = 48 };

struct HOST_REPLY {
    uint64_t Status; // the call's or, if that is 0, the host's
    uint64_t Value;
};

HOST_REPLY TrustDomainHostRequest(HOST_REQUEST request, uint64_t first = 0, uint64_t second = 0,
                                  uint64_t third = 0, uint64_t fourth = 0);

struct TRUST_DOMAIN_INFO {
    uint64_t SharedBit;
    uint32_t VcpuCount;
    uint32_t MaxVcpuCount;
};

// The first answer is kept; after a failure the next call asks again.
std::optional<TRUST_DOMAIN_INFO> TrustDomainQueryInfo();

// Drops the kept answer, for tests that start many boards in one process.
void TrustDomainForgetInfo();

// The address bit that marks memory shared with the host; 0 when it is not known.
uint64_t TrustDomainSharedBit();
