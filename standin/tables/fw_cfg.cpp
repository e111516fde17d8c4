#include "standin/tables/fw_cfg.h"

#include "base/io.h"

namespace standin::tables {
namespace {

constexpr uint32_t Selecting(uint16_t selector)
{
    return uint32_t{selector} << 16 | kDmaSelect;
}

// QEMU has finished, and cleared the control word unless it failed, when the second write returns.
EFI_STATUS Transfer(uint32_t control, const void* buffer, size_t size)
{
    DMA_REQUEST request = {.Control = control, .Length = size, .Address = AddressOf(buffer)};
    PortWrite32(kDmaHighPort, ReverseBytes32(AddressOf(&request) >> 32));
    PortWrite32(kDmaLowPort, ReverseBytes32(AddressOf(&request)));
    return Require(MmioLoad32(AddressOf(&request.Control)) == 0, EFI_DEVICE_ERROR);
}

} // namespace

Result<FwCfg> FwCfg::Open()
{
    if (PortRead32(kDmaHighPort) != Signature("QEMU") ||
        PortRead32(kDmaLowPort) != Signature(" CFG"))
        return EFI_NOT_FOUND;

    Be32 count = 0;
    TRY(Transfer(Selecting(kDirectorySelector) | kDmaRead, &count, sizeof(count)));
    FwCfg device;
    device.directory_ = TRY(Allocated(PoolArray<FW_CFG_FILE>::AllocateUncleared(count)));
    TRY(Transfer(kDmaRead, device.directory_.Data(), device.directory_.Span().size_bytes()));
    return device;
}

Result<FW_CFG_FILE> FwCfg::Find(NarrowView name) const
{
    for (const FW_CFG_FILE& file : directory_) {
        if (ViewOf(file.Name, kFileNameSize) == name)
            return file;
    }
    return EFI_NOT_FOUND;
}

Result<PoolArray<uint8_t>> FwCfg::ReadAll(NarrowView name) const
{
    const FW_CFG_FILE file = TRY(Find(name));
    auto contents = TRY(Allocated(PoolArray<uint8_t>::AllocateUncleared(file.Size)));
    TRY(Read(file, contents.Span()));
    return contents;
}

EFI_STATUS FwCfg::Read(const FW_CFG_FILE& file, MutableBytes buffer)
{
    return Transfer(Selecting(file.Selector) | kDmaRead, buffer.data(), buffer.size());
}

EFI_STATUS FwCfg::Write(const FW_CFG_FILE& file, uint32_t offset, Bytes bytes)
{
    TRY(Transfer(Selecting(file.Selector) | kDmaSkip, nullptr, offset));
    return Transfer(kDmaWrite, bytes.data(), bytes.size());
}

} // namespace standin::tables
