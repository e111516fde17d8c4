// The flow around a device's own read and write, and what the status bar says of a failed step.
#include "shell/commands/diagnostic/editors/hex/sources.h"

#include "base/arithmetic.h"

namespace shell::debug1 {
namespace {

// Each step's text in a source's table, in the order of the steps; None has none.
constexpr std::optional<Msg> HEX_IO_TEXTS::*kTextOfStep[] = {
    nullptr,
    &HEX_IO_TEXTS::Map,
    &HEX_IO_TEXTS::Open,
    &HEX_IO_TEXTS::Range,
    &HEX_IO_TEXTS::Allocate,
    &HEX_IO_TEXTS::Transfer,
    &HEX_IO_TEXTS::Keep,
};
static_assert(std::size(kTextOfStep) == static_cast<size_t>(HEX_IO_STEP::Keep) + 1);

std::optional<Msg> TextOf(const HEX_IO_TEXTS& texts, HEX_IO_STEP step)
{
    const auto text = kTextOfStep[static_cast<size_t>(step)];
    return text ? texts.*text : std::nullopt;
}

// A cleared buffer of the range's size at its alignment, within `room`.
Result<MutableBytes> AlignedBuffer(PoolArray<uint8_t>& room, const HEX_RANGE& range)
{
    const std::optional<size_t> total = CheckedAdd<size_t>(range.Size, range.Alignment - 1);
    if (total)
        room = PoolArray<uint8_t>::Allocate(*total);
    TRY(Allocated(bool(room)));
    const size_t skip = AlignUp(AddressOf(room.Data()), range.Alignment) - AddressOf(room.Data());
    return room.Span().subspan(skip, range.Size);
}

// The source's range on the device, and a buffer for its bytes within `room`.
HEX_IO_RESULT OpenRange(HexDevice& device, const HEX_SOURCE& source, PoolArray<uint8_t>& room,
                        MutableBytes& buffer)
{
    HEX_RANGE range;
    if (const HEX_IO_RESULT opened = device.Open(source, range); opened.Failed())
        return opened;
    const Result<MutableBytes> aligned = AlignedBuffer(room, range);
    if (!aligned)
        return {EFI_OUT_OF_RESOURCES, HEX_IO_STEP::Allocate};
    buffer = *aligned;
    return {};
}

} // namespace

EFI_STATUS HexReport(const HEX_IO_RESULT& result, const HEX_IO_TEXTS& texts, WideView name)
{
    if (!result.Failed())
        return EFI_SUCCESS;
    if (const std::optional<Msg> text = TextOf(texts, result.Step))
        HexFail(EFI_SUCCESS, *text, name, result.Status);
    return result.Status;
}

HEX_IO_RESULT HexBuffer::ReadDevice(HexDevice& device, const HEX_SOURCE& source)
{
    PoolArray<uint8_t> room;
    MutableBytes buffer;
    if (const HEX_IO_RESULT opened = OpenRange(device, source, room, buffer); opened.Failed())
        return opened;
    if (IsError(device.Read(buffer)))
        return {EFI_LOAD_ERROR, HEX_IO_STEP::Transfer};
    if (IsError(HexImageFromBytes(buffer)))
        return {EFI_OUT_OF_RESOURCES, HEX_IO_STEP::Keep};
    return {};
}

HEX_IO_RESULT HexBuffer::SaveDevice(HexDevice& device, const HEX_SOURCE& source)
{
    if (!modified_)
        return {};
    PoolArray<uint8_t> room;
    MutableBytes buffer;
    if (const HEX_IO_RESULT opened = OpenRange(device, source, room, buffer); opened.Failed())
        return opened;
    lines_.CopyTo(buffer);
    if (IsError(device.Write(buffer)))
        return {EFI_LOAD_ERROR, HEX_IO_STEP::Transfer};
    SetModified(false);
    return {};
}

} // namespace shell::debug1
