#include "base/io.h"

#include <bit>
#include <optional>

#include "base/machine.h"
#include "base/trust_domain.h"

namespace {

// The hooks around every access, for a build that wants to filter or trace them. They get the
// width as 0 to 3 for 8 to 64 bits; this build allows everything and notes nothing.
constexpr auto kAllow = [](unsigned /*width*/, uint64_t /*place*/, uint64_t* /*value*/) {
    return true;
};
constexpr auto kIgnore = [](unsigned /*width*/, uint64_t /*place*/, uint64_t* /*value*/) {};
constexpr auto PortReadPreCheck = kAllow, PortWritePreCheck = kAllow;
constexpr auto MmioReadPreCheck = kAllow, MmioWritePreCheck = kAllow;
constexpr auto PortReadPostNotify = kIgnore, PortWritePostNotify = kIgnore;
constexpr auto MmioReadPostNotify = kIgnore, MmioWritePostNotify = kIgnore;

constexpr uint64_t kHostRead = 0;
constexpr uint64_t kHostWrite = 1;

unsigned WidthCode(size_t size)
{
    return std::countr_zero(size);
}

void AccessOrderBarrier()
{
    asm volatile("" : : : "memory");
}

uint64_t PortThroughHost(uint64_t direction, size_t port, size_t size, uint64_t value)
{
    const HOST_REPLY reply =
        TrustDomainHostRequest(HOST_REQUEST::PortIo, size, direction, port, value);
    if (reply.Status != 0)
        TrustDomainHostRequest(HOST_REQUEST::Halt);
    return reply.Value;
}

// Nothing when the access is still to be made natively.
std::optional<uint64_t> MmioThroughHost(uint64_t direction, uint64_t address, size_t size,
                                        uint64_t value)
{
    if (!IsTrustDomainGuest())
        return std::nullopt;
    const HOST_REPLY reply = TrustDomainHostRequest(HOST_REQUEST::Mmio, size, direction,
                                                    address | TrustDomainSharedBit(), value);
    return reply.Status == 0 ? std::optional(reply.Value) : std::nullopt;
}

} // namespace

uint64_t PortRead(size_t port, size_t size)
{
    uint64_t value = 0;
    if (size == sizeof(uint64_t))
        return value;
    if (PortReadPreCheck(WidthCode(size), port, &value))
        value = IsTrustDomainGuest() ? PortThroughHost(kHostRead, port, size, 0)
                                     : NativePortRead(port, size);
    PortReadPostNotify(WidthCode(size), port, &value);
    return value;
}

void PortWrite(size_t port, size_t size, uint64_t value)
{
    if (size == sizeof(uint64_t))
        return;
    if (PortWritePreCheck(WidthCode(size), port, &value)) {
        if (IsTrustDomainGuest())
            PortThroughHost(kHostWrite, port, size, value);
        else
            NativePortWrite(port, size, value);
    }
    PortWritePostNotify(WidthCode(size), port, &value);
}

uint64_t MmioLoad(uint64_t address, size_t size)
{
    uint64_t value = 0;
    if (MmioReadPreCheck(WidthCode(size), address, &value)) {
        AccessOrderBarrier();
        const std::optional<uint64_t> fromHost = MmioThroughHost(kHostRead, address, size, 0);
        value = fromHost ? *fromHost : NativeMmioLoad(address, size);
        AccessOrderBarrier();
    }
    MmioReadPostNotify(WidthCode(size), address, &value);
    return value;
}

void MmioStore(uint64_t address, size_t size, uint64_t value)
{
    if (MmioWritePreCheck(WidthCode(size), address, &value)) {
        AccessOrderBarrier();
        if (!MmioThroughHost(kHostWrite, address, size, value))
            NativeMmioStore(address, size, value);
        AccessOrderBarrier();
    }
    MmioWritePostNotify(WidthCode(size), address, &value);
}
