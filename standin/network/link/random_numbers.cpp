// Random numbers, from the processor's generator and from virtio entropy devices. A machine with
// neither has only its clocks: its numbers differ from boot to boot, but could be guessed.
#include <array>

#include "base/byte_reader.h"
#include "base/caller_buffer.h"
#include "base/driver/controller_driver.h"
#include "base/dxe/tpl.h"
#include "base/machine.h"
#include "standin/network/link/drivers.h"
#include "standin/virtio/device.h"
#include "uefi/protocol/rng.h"

namespace standin::network {
namespace {

// A sponge on the permutation of ChaCha20 (RFC 8439). Half of its state is never shown.
class EntropyPool {
public:
    static constexpr size_t kRate = 32;

    void Absorb(Bytes entropy)
    {
        for (; !entropy.empty(); entropy = TailOf(entropy, kRate)) {
            for (size_t i = 0; i < std::min(kRate, entropy.size()); i++)
                Rate()[i] ^= entropy[i];
            Permute();
        }
    }

    void Squeeze(MutableBytes output)
    {
        while (!output.empty()) {
            output = output.subspan(CopyBytes(output, Rate()));
            Permute();
        }
    }

private:
    MutableBytes Rate() { return MutableBytesOf(state_).last(kRate); }

    static void QuarterRound(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d)
    {
        d = std::rotl(d ^ (a += b), 16);
        b = std::rotl(b ^ (c += d), 12);
        d = std::rotl(d ^ (a += b), 8);
        b = std::rotl(b ^ (c += d), 7);
    }

    void Permute()
    {
        constexpr size_t kRounds = 20;
        for (size_t round = 0; round < kRounds; round++) {
            const size_t slant = round % 2; // columns and diagonals take turns
            for (size_t i = 0; i < 4; i++) {
                QuarterRound(state_[i], state_[4 + (i + slant) % 4],
                             state_[8 + (i + 2 * slant) % 4], state_[12 + (i + 3 * slant) % 4]);
            }
        }
    }

    std::array<uint32_t, 16> state_ = {Signature("expa"), Signature("nd 3"), Signature("2-by"),
                                       Signature("te k")};
};

// Guarded by TPL_NOTIFY.
constinit EntropyPool gPool;
constinit bool gHasRdrand = false;

void AbsorbProcessorNoise()
{
    std::array<uint64_t, EntropyPool::kRate / sizeof(uint64_t)> noise = {};
    if (gHasRdrand) {
        // One that fails gives 0, which takes nothing from the pool.
        for (uint64_t& word : noise)
            asm volatile("rdrand %0" : "=r"(word) : : "cc");
    }
    noise[0] ^= __builtin_ia32_rdtsc();
    gPool.Absorb(BytesOf(noise));
}

EFI_STATUS GetInfo(EFI_RNG_PROTOCOL*, size_t* size, EFI_GUID* algorithms)
{
    TRY(Require(size != nullptr, EFI_INVALID_PARAMETER));
    TRY(RequireRoom(*size, sizeof(EFI_GUID)));
    TRY(Require(algorithms != nullptr, EFI_INVALID_PARAMETER));
    *algorithms = gRngAlgorithmRawGuid;
    return EFI_SUCCESS;
}

EFI_STATUS GetRng(EFI_RNG_PROTOCOL*, const EFI_GUID* algorithm, size_t size, uint8_t* value)
{
    TRY(Require(value && size > 0, EFI_INVALID_PARAMETER));
    TRY(Require(!algorithm || *algorithm == gRngAlgorithmRawGuid, EFI_UNSUPPORTED));
    const RaisedTpl raised(TPL_NOTIFY);
    AbsorbProcessorNoise();
    gPool.Squeeze({value, size});
    return EFI_SUCCESS;
}

constinit EFI_RNG_PROTOCOL gProtocol = {GetInfo, GetRng};

class VirtioEntropy : public virtio::DeviceController<virtio::DEVICE_TYPE::Entropy> {
public:
    static constexpr char16_t kDriverName[] = u"Virtio Entropy Driver";

    // One seed is all that the pool needs of it.
    EFI_STATUS Start(TAKEN& pciIo)
    {
        uint8_t seed[EntropyPool::kRate] = {};
        const MutableBytes fromDevice[] = {seed};
        virtio::Device device;
        TRY(device.Open(pciIo, 0));
        virtio::Queue* queue = TRY(device.AddQueue(1));
        device.Start();
        TRY(device.Exchange(*queue, {}, fromDevice));

        const RaisedTpl raised(TPL_NOTIFY);
        gPool.Absorb(seed);
        WipeBytes(seed);
        SetName(u"Virtio Entropy Source");
        return EFI_SUCCESS;
    }
};

} // namespace

EFI_STATUS InstallRandomNumbers()
{
    constexpr uint32_t kFeatureRdrand = 1 << 30;
    constexpr size_t kJitterSamples = 32;

    gHasRdrand = ReadCpuid(kCpuidFeatures).Ecx & kFeatureRdrand;
    EFI_TIME now = {};
    gRuntimeServices->GetTime(&now, nullptr);
    gPool.Absorb(BytesOf(now));
    for (size_t i = 0; i < kJitterSamples; i++)
        AbsorbProcessorNoise();

    EFI_HANDLE handle = nullptr;
    return InstallProtocols(handle, {&gProtocol});
}

EFI_STATUS InstallVirtioEntropyDriver()
{
    return ControllerDriver<VirtioEntropy>::Install();
}

} // namespace standin::network
