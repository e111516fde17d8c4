// dblk: dumps raw blocks of a device.
#include "base/dxe/protocol.h"
#include "shell/commands/diagnostic/debug/commands.h"
#include "shell/support/hex_dump.h"
#include "shell/support/number_text.h"
#include "uefi/protocol/block_io.h"

namespace shell::debug1 {
namespace {

constexpr uint64_t kMostBlocks = 16;

EFI_STATUS DisplayBlocks(const Call& call, EFI_BLOCK_IO_PROTOCOL& device, EFI_LBA lba, size_t count)
{
    const EFI_BLOCK_IO_MEDIA& media = *device.Media;
    const size_t size = media.BlockSize * count;
    if (size == 0)
        Print(Msg::DblkEmptyMedia, media.BlockSize, count);

    const size_t alignment = std::max(media.IoAlign, uint32_t{1});
    const auto room = PoolArray<uint8_t>::Allocate(size + alignment);
    void* blocks = PointerTo(AlignUp(AddressOf(room.Data()), alignment));
    if (size == 0 || !room || IsError(device.ReadBlocks(&device, media.MediaId, lba, size, blocks)))
        return call.Fail(EFI_DEVICE_ERROR, Msg::ReadError, u"BlockIo");

    Print(Msg::BlockHeader, lba, size, AddressOf(&device));
    HexDumpToConsole(2, 0, BytesAt(blocks, size));
    return EFI_SUCCESS;
}

EFI_STATUS Dblk(const Call& call)
{
    if (call.Operand(1) && !TextIsNumber(call.Operand(1), {.Hex = true}))
        call.InvalidArgument(call.Operand(1));
    const Result<uint64_t> lba = HexOperand(call, 1, 0);
    const uint64_t count = TRY(HexOperand(call, 2, 1));
    if (count == 0)
        return call.InvalidArgument(call.Operand(2));
    TRY(lba);

    const char16_t* mapping = call.Operand(0);
    const EFI_DEVICE_PATH_PROTOCOL* path = gShellProtocol->GetDevicePathFromMap(mapping);
    if (!path)
        return call.InvalidArgument(mapping);
    const Result<EFI_HANDLE> handle = LocateDevice(gBlockIoProtocolGuid, path);
    if (!handle)
        return call.Refuse(Msg::MappingLacksProtocol, mapping, u"BlockIo");
    auto* device = TRY(Require(ProtocolOn<EFI_BLOCK_IO_PROTOCOL>(*handle), EFI_NOT_FOUND));
    return DisplayBlocks(call, *device, *lba, std::min(count, kMostBlocks));
}

} // namespace

const COMMAND kDblk = {
    .Name = u"dblk",
    .Help = Msg::DblkHelp,
    .FewestOperands = 1,
    .MostOperands = 3,
    .IgnoresHelpFlag = true,
    .Run = Dblk,
};

} // namespace shell::debug1
