// A range of blocks of a mapped device as hexedit's source.
#include "base/dxe/protocol.h"
#include "shell/commands/diagnostic/editors/hex/sources.h"
#include "shell/support/shell_library.h"
#include "uefi/protocol/block_io.h"

namespace shell::debug1 {
namespace {

Result<EFI_BLOCK_IO_PROTOCOL*> FindBlockIo(WideView device)
{
    const WideString name(device);
    TRY(Allocated(bool(name)));
    const EFI_DEVICE_PATH_PROTOCOL* path = gShellProtocol->GetDevicePathFromMap(name.CStr());
    if (!path)
        return HexFail(EFI_INVALID_PARAMETER, Msg::HexCannotFindDevice);
    const Result<EFI_HANDLE> handle = LocateDevice(gBlockIoProtocolGuid, path);
    auto* blockIo = handle ? ProtocolOn<EFI_BLOCK_IO_PROTOCOL>(*handle) : nullptr;
    if (!blockIo)
        return HexFail(handle ? EFI_UNSUPPORTED : handle.Status(), Msg::HexReadDiskFailed);
    return blockIo;
}

// The blocks' size in bytes, when the range lies on the medium.
Result<size_t> RangeBytes(const EFI_BLOCK_IO_MEDIA& media, uint64_t offset, uint64_t count)
{
    const std::optional<size_t> bytes = CheckedMultiply<size_t>(media.BlockSize, count);
    const bool onMedium = offset <= media.LastBlock && count - 1 <= media.LastBlock - offset;
    if (count == 0 || !onMedium || !bytes)
        return HexFail(EFI_LOAD_ERROR, Msg::HexInvalidRange);
    return *bytes;
}

// A cleared buffer of `size` bytes at the medium's alignment, within `room`.
Result<MutableBytes> AlignedBuffer(PoolArray<uint8_t>& room, const EFI_BLOCK_IO_MEDIA& media,
                                   size_t size)
{
    const size_t alignment = std::max<size_t>(media.IoAlign, 1);
    const std::optional<size_t> total = CheckedAdd<size_t>(size, alignment);
    if (total)
        room = PoolArray<uint8_t>::Allocate(*total);
    TRY(Allocated(bool(room)));
    const size_t skip = AlignUp(AddressOf(room.Data()), alignment) - AddressOf(room.Data());
    return room.Span().subspan(skip, size);
}

} // namespace

EFI_STATUS HexBuffer::DiskImageRead(WideView device, uint64_t offset, uint64_t count, bool quiet)
{
    EFI_BLOCK_IO_PROTOCOL* blockIo = TRY(FindBlockIo(device));
    const EFI_BLOCK_IO_MEDIA& media = *blockIo->Media;
    const size_t size = TRY(RangeBytes(media, offset, count));

    PoolArray<uint8_t> room;
    const Result<MutableBytes> blocks = AlignedBuffer(room, media, size);
    if (!blocks)
        return HexFail(EFI_OUT_OF_RESOURCES, Msg::HexReadDiskFailed);
    if (IsError(blockIo->ReadBlocks(blockIo, media.MediaId, offset, size, blocks->data())))
        return HexFail(EFI_LOAD_ERROR, Msg::HexReadDiskFailed);

    WideString name(device);
    if (!name || IsError(HexImageFromBytes(*blocks)))
        return HexFail(EFI_OUT_OF_RESOURCES, Msg::HexReadDiskFailed);
    diskImage_ = {std::move(name), media.BlockSize, size_t(count), offset};
    Accepted(HexBufferDisk, quiet);
    return EFI_SUCCESS;
}

EFI_STATUS HexBuffer::DiskImageSave(WideView device, uint64_t offset, uint64_t count)
{
    if (!modified_)
        return EFI_SUCCESS;
    EFI_BLOCK_IO_PROTOCOL* blockIo = TRY(FindBlockIo(device));
    const EFI_BLOCK_IO_MEDIA& media = *blockIo->Media;
    const size_t size = TRY(RangeBytes(media, offset, count));

    // A shortened image leaves zeros at the end of the range; a longer one is cut.
    PoolArray<uint8_t> room;
    const MutableBytes blocks = TRY(AlignedBuffer(room, media, size));
    lines_.CopyTo(blocks);
    TRY(Require(!IsError(blockIo->WriteBlocks(blockIo, media.MediaId, offset, size, blocks.data())),
                EFI_LOAD_ERROR));
    SetModified(false);
    return EFI_SUCCESS;
}

} // namespace shell::debug1
