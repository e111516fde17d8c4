#include "network/netlib/random.h"

#include "base/dxe/protocol.h"
#include "uefi/protocol/rng.h"

// Otherwise the generator's default algorithm is taken.
constexpr bool kRngTryAllAlgorithms = true;

constexpr const EFI_GUID* kRngAlgorithmPreference[] = {
    &gRngAlgorithmCtr256Guid,  &gRngAlgorithmHmac256Guid, &gRngAlgorithmHash256Guid,
    &gRngAlgorithmArmRndrGuid, &gRngAlgorithmRawGuid,
};

EFI_STATUS FillRandomFromRng(MutableBytes buffer)
{
    TRY(Require(!buffer.empty(), EFI_INVALID_PARAMETER));
    auto* rng = TRY(Require(LocateProtocolOrNull<EFI_RNG_PROTOCOL>(), EFI_NOT_FOUND));
    if (!kRngTryAllAlgorithms)
        return rng->GetRNG(rng, nullptr, buffer.size(), buffer.data());

    for (const EFI_GUID* algorithm : kRngAlgorithmPreference) {
        if (const EFI_STATUS status = rng->GetRNG(rng, algorithm, buffer.size(), buffer.data());
            status != EFI_UNSUPPORTED)
            return status;
    }
    return EFI_UNSUPPORTED;
}
