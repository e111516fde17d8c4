// QEMU's firmware configuration device: named files, transferred by DMA.
#pragma once

#include "base/pool.h"
#include "base/text.h"

namespace standin::tables {

constexpr size_t kFileNameSize = 56;

// How the device is driven: the address of a request, high half first, starts a transfer.
constexpr uint16_t kDmaHighPort = 0x514;
constexpr uint16_t kDmaLowPort = 0x518;
constexpr uint16_t kDirectorySelector = 0x19;

enum DMA_CONTROL : uint32_t {
    kDmaError = 0x01, // what QEMU leaves behind when a transfer fails
    kDmaRead = 0x02,
    kDmaSkip = 0x04,
    kDmaSelect = 0x08,
    kDmaWrite = 0x10,
};

struct DMA_REQUEST {
    Be32 Control;
    Be32 Length;
    Be64 Address;
};
static_assert(sizeof(DMA_REQUEST) == 16);

struct [[gnu::packed]] FW_CFG_FILE {
    Be32 Size;
    Be16 Selector;
    uint16_t Reserved;
    char Name[kFileNameSize];
};
static_assert(sizeof(FW_CFG_FILE) == 64);

class FwCfg {
public:
    // EFI_NOT_FOUND on a machine without the device.
    static Result<FwCfg> Open();

    Result<FW_CFG_FILE> Find(NarrowView name) const;
    Result<PoolArray<uint8_t>> ReadAll(NarrowView name) const;

    static EFI_STATUS Read(const FW_CFG_FILE& file, MutableBytes buffer);
    static EFI_STATUS Write(const FW_CFG_FILE& file, uint32_t offset, Bytes bytes);

private:
    PoolArray<FW_CFG_FILE> directory_;
};

} // namespace standin::tables
