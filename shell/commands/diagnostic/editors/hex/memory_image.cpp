// A range of memory as hexedit's source, through CPU I/O 2.
#include "shell/commands/diagnostic/editors/hex/sources.h"

namespace shell::debug1 {
namespace {

constexpr HEX_IO_TEXTS kReadTexts = {
    .Range = Msg::HexMemoryNotAccessible,
    .Allocate = Msg::HexReadMemoryFailed,
    .Transfer = Msg::HexMemoryNotAccessible,
    .Keep = Msg::HexReadMemoryFailed,
};

// A save says nothing of its own.
constexpr HEX_IO_TEXTS kSaveTexts = {};

// Bytes of memory, read and written one at a time.
class MemoryDevice final : public HexDevice {
public:
    explicit MemoryDevice(EFI_CPU_IO2_PROTOCOL* io) : io_(io) {}

    // The range must not wrap: the address of its last byte is representable.
    HEX_IO_RESULT Open(const HEX_SOURCE& source, HEX_RANGE& range) override
    {
        const uint64_t size = source.Count;
        if (size == 0 || size > SIZE_MAX || source.Offset > UINT64_MAX - (size - 1))
            return {EFI_LOAD_ERROR, HEX_IO_STEP::Range};
        offset_ = source.Offset;
        range = {size_t(size)};
        return {};
    }

    EFI_STATUS Read(MutableBytes bytes) override
    {
        return io_->Mem.Read(io_, EfiIoWidthUint8, offset_, bytes.size(), bytes.data());
    }

    EFI_STATUS Write(Bytes bytes) override
    {
        return io_->Mem.Write(io_, EfiIoWidthUint8, offset_, bytes.size(), bytes.data());
    }

private:
    EFI_CPU_IO2_PROTOCOL* io_;
    uint64_t offset_ = 0;
};

} // namespace

EFI_STATUS HexBuffer::MemImageRead(uint64_t offset, uint64_t size, bool quiet)
{
    MemoryDevice memory(memImage_.IoFncs);
    TRY(HexReport(ReadDevice(memory, {HexBufferMemory, {}, offset, size}), kReadTexts));
    memImage_.Offset = offset;
    memImage_.Size = size;
    Accepted(HexBufferMemory, quiet);
    return EFI_SUCCESS;
}

EFI_STATUS HexBuffer::MemImageSave(uint64_t offset, uint64_t size)
{
    MemoryDevice memory(memImage_.IoFncs);
    return HexReport(SaveDevice(memory, {HexBufferMemory, {}, offset, size}), kSaveTexts);
}

} // namespace shell::debug1
