// A range of blocks of a mapped device as hexedit's source.
#include "base/dxe/protocol.h"
#include "shell/commands/diagnostic/editors/hex/sources.h"
#include "shell/support/shell_library.h"
#include "uefi/protocol/block_io.h"

namespace shell::debug1 {
namespace {

constexpr HEX_IO_TEXTS kReadTexts = {
    .Map = Msg::HexCannotFindDevice,
    .Open = Msg::HexReadDiskFailed,
    .Range = Msg::HexInvalidRange,
    .Allocate = Msg::HexReadDiskFailed,
    .Transfer = Msg::HexReadDiskFailed,
    .Keep = Msg::HexReadDiskFailed,
};

// A save tells only why it found no blocks to write.
constexpr HEX_IO_TEXTS kSaveTexts = {
    .Map = Msg::HexCannotFindDevice,
    .Open = Msg::HexReadDiskFailed,
    .Range = Msg::HexInvalidRange,
};

// The blocks of a range on the device that a mapping names.
class DiskDevice final : public HexDevice {
public:
    HEX_IO_RESULT Open(const HEX_SOURCE& source, HEX_RANGE& range) override;

    EFI_STATUS Read(MutableBytes bytes) override
    {
        return blockIo_->ReadBlocks(blockIo_, blockIo_->Media->MediaId, offset_, bytes.size(),
                                    bytes.data());
    }

    EFI_STATUS Write(Bytes bytes) override
    {
        return blockIo_->WriteBlocks(blockIo_, blockIo_->Media->MediaId, offset_, bytes.size(),
                                     bytes.data());
    }

    // Once opened.
    size_t BlockSize() const { return blockIo_->Media->BlockSize; }
    WideString TakeName() { return std::move(name_); }

private:
    HEX_IO_RESULT FindBlockIo();

    WideString name_; // the mapping, as it was typed
    EFI_BLOCK_IO_PROTOCOL* blockIo_ = nullptr;
    uint64_t offset_ = 0; // the first block
};

HEX_IO_RESULT DiskDevice::FindBlockIo()
{
    const EFI_DEVICE_PATH_PROTOCOL* path = gShellProtocol->GetDevicePathFromMap(name_.CStr());
    if (!path)
        return {EFI_INVALID_PARAMETER, HEX_IO_STEP::Map};
    const Result<EFI_HANDLE> handle = LocateDevice(gBlockIoProtocolGuid, path);
    blockIo_ = handle ? ProtocolOn<EFI_BLOCK_IO_PROTOCOL>(*handle) : nullptr;
    if (!blockIo_)
        return {handle ? EFI_UNSUPPORTED : handle.Status(), HEX_IO_STEP::Open};
    return {};
}

// The range must lie on the medium.
HEX_IO_RESULT DiskDevice::Open(const HEX_SOURCE& source, HEX_RANGE& range)
{
    name_ = WideString(source.Name);
    if (!name_)
        return {EFI_OUT_OF_RESOURCES, HEX_IO_STEP::Allocate};
    if (const HEX_IO_RESULT found = FindBlockIo(); found.Failed())
        return found;
    const EFI_BLOCK_IO_MEDIA& media = *blockIo_->Media;
    const uint64_t count = source.Count;
    offset_ = source.Offset;
    const std::optional<size_t> bytes = CheckedMultiply<size_t>(media.BlockSize, count);
    const bool onMedium = offset_ <= media.LastBlock && count - 1 <= media.LastBlock - offset_;
    if (count == 0 || !onMedium || !bytes)
        return {EFI_LOAD_ERROR, HEX_IO_STEP::Range};
    range = {*bytes, std::max<size_t>(media.IoAlign, 1)};
    return {};
}

} // namespace

EFI_STATUS HexBuffer::DiskImageRead(WideView device, uint64_t offset, uint64_t count, bool quiet)
{
    DiskDevice disk;
    TRY(HexReport(ReadDevice(disk, {HexBufferDisk, device, offset, count}), kReadTexts));
    diskImage_ = {disk.TakeName(), disk.BlockSize(), size_t(count), offset};
    Accepted(HexBufferDisk, quiet);
    return EFI_SUCCESS;
}

EFI_STATUS HexBuffer::DiskImageSave(WideView device, uint64_t offset, uint64_t count)
{
    DiskDevice disk;
    return HexReport(SaveDevice(disk, {HexBufferDisk, device, offset, count}), kSaveTexts);
}

} // namespace shell::debug1
