#include "base/trust_domain.h"

#include "base/arithmetic.h"

namespace {

constexpr uint64_t kLeafHostCall = 0;
constexpr uint64_t kLeafGuestInfo = 1;
constexpr uint64_t kRegistersShownToHost = 0xFFCC;
constexpr unsigned kAddressWidthBits = 6;

constinit std::optional<TRUST_DOMAIN_INFO> gInfo;

} // namespace

HOST_REPLY TrustDomainHostRequest(HOST_REQUEST request, uint64_t first, uint64_t second,
                                  uint64_t third, uint64_t fourth)
{
    TRUST_DOMAIN_REGISTERS registers = {.Rcx = kRegistersShownToHost,
                                        .R11 = static_cast<uint64_t>(request),
                                        .R12 = first,
                                        .R13 = second,
                                        .R14 = third,
                                        .R15 = fourth};
    if (const uint64_t status = TrustDomainCall(kLeafHostCall, registers); status != 0)
        return {status, 0};
    return {registers.R10, registers.R11};
}

std::optional<TRUST_DOMAIN_INFO> TrustDomainQueryInfo()
{
    TRUST_DOMAIN_REGISTERS registers = {};
    if (!gInfo && TrustDomainCall(kLeafGuestInfo, registers) == 0) {
        gInfo = {
            .SharedBit = ShiftLeft64(1, BitField(registers.Rcx, 0, kAddressWidthBits) - 1),
            .VcpuCount = static_cast<uint32_t>(registers.R8),
            .MaxVcpuCount = static_cast<uint32_t>(registers.R8 >> 32),
        };
    }
    return gInfo;
}

void TrustDomainForgetInfo()
{
    gInfo.reset();
}

uint64_t TrustDomainSharedBit()
{
    return TrustDomainQueryInfo().value_or(TRUST_DOMAIN_INFO()).SharedBit;
}
