// A range of memory as hexedit's source, through CPU I/O 2.
#include "shell/commands/diagnostic/editors/hex/sources.h"

namespace shell::debug1 {
namespace {

// The range must not wrap: the address of its last byte is representable.
bool RangeIsSound(uint64_t offset, uint64_t size)
{
    return size > 0 && size <= SIZE_MAX && offset <= UINT64_MAX - (size - 1);
}

} // namespace

EFI_STATUS HexBuffer::MemImageRead(uint64_t offset, uint64_t size, bool quiet)
{
    EFI_CPU_IO2_PROTOCOL* io = memImage_.IoFncs;
    if (!RangeIsSound(offset, size))
        return HexFail(EFI_LOAD_ERROR, Msg::HexMemoryNotAccessible);
    const auto bytes = PoolArray<uint8_t>::Allocate(size);
    if (!bytes)
        return HexFail(EFI_OUT_OF_RESOURCES, Msg::HexReadMemoryFailed);
    if (IsError(io->Mem.Read(io, EfiIoWidthUint8, offset, size, bytes.Data())))
        return HexFail(EFI_LOAD_ERROR, Msg::HexMemoryNotAccessible);

    if (IsError(HexImageFromBytes(bytes.Span())))
        return HexFail(EFI_OUT_OF_RESOURCES, Msg::HexReadMemoryFailed);
    memImage_.Offset = offset;
    memImage_.Size = size;
    Accepted(HexBufferMemory, quiet);
    return EFI_SUCCESS;
}

EFI_STATUS HexBuffer::MemImageSave(uint64_t offset, uint64_t size)
{
    if (!modified_)
        return EFI_SUCCESS;
    EFI_CPU_IO2_PROTOCOL* io = memImage_.IoFncs;
    TRY(Require(RangeIsSound(offset, size), EFI_LOAD_ERROR));
    // Exactly the range is written: bytes that the image lost become zeros, and bytes that it
    // gained stay out.
    const auto bytes = TRY(Allocated(PoolArray<uint8_t>::Allocate(size)));
    lines_.CopyTo(bytes.Span());
    TRY(Require(!IsError(io->Mem.Write(io, EfiIoWidthUint8, offset, size, bytes.Data())),
                EFI_LOAD_ERROR));
    SetModified(false);
    return EFI_SUCCESS;
}

} // namespace shell::debug1
