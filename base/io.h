// Port and memory-mapped access. In a trust domain each access becomes a request to the host.
#pragma once

#include "uefi/types.h"

// `size` counts bytes. The processor has no 64-bit port access: that touches nothing and reads 0.
uint64_t PortRead(size_t port, size_t size);
void PortWrite(size_t port, size_t size, uint64_t value);

// The compiler keeps ordinary memory accesses in order around these.
uint64_t MmioLoad(uint64_t address, size_t size);
void MmioStore(uint64_t address, size_t size, uint64_t value);

template <typename T>
T PortReadAs(size_t port)
{
    return static_cast<T>(PortRead(port, sizeof(T)));
}

template <typename T>
void PortWriteAs(size_t port, T value)
{
    PortWrite(port, sizeof(T), value);
}

template <typename T>
T MmioLoadAs(uint64_t address)
{
    return static_cast<T>(MmioLoad(address, sizeof(T)));
}

template <typename T>
void MmioStoreAs(uint64_t address, T value)
{
    MmioStore(address, sizeof(T), value);
}

constexpr auto PortRead8 = PortReadAs<uint8_t>;
constexpr auto PortRead16 = PortReadAs<uint16_t>;
constexpr auto PortRead32 = PortReadAs<uint32_t>;
constexpr auto PortRead64 = PortReadAs<uint64_t>;

constexpr auto PortWrite8 = PortWriteAs<uint8_t>;
constexpr auto PortWrite16 = PortWriteAs<uint16_t>;
constexpr auto PortWrite32 = PortWriteAs<uint32_t>;
constexpr auto PortWrite64 = PortWriteAs<uint64_t>;

constexpr auto MmioLoad8 = MmioLoadAs<uint8_t>;
constexpr auto MmioLoad16 = MmioLoadAs<uint16_t>;
constexpr auto MmioLoad32 = MmioLoadAs<uint32_t>;
constexpr auto MmioLoad64 = MmioLoadAs<uint64_t>;

constexpr auto MmioStore8 = MmioStoreAs<uint8_t>;
constexpr auto MmioStore16 = MmioStoreAs<uint16_t>;
constexpr auto MmioStore32 = MmioStoreAs<uint32_t>;
constexpr auto MmioStore64 = MmioStoreAs<uint64_t>;
