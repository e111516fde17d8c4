// Descriptions of text screens, frame buffers and displays.
#include "base/dxe/console.h"
#include "shell/support/hex_dump.h"
#include "shell/support/protocol_dumpers.h"
#include "uefi/protocol/edid.h"
#include "uefi/protocol/graphics_output.h"

namespace shell {
namespace {

using handle_parsing::Msg;

constexpr const char* kPixelFormatNames[] = {
    "PixelRedGreenBlueReserved8BitPerColor",
    "PixelBlueGreenRedReserved8BitPerColor",
    "PixelBitMask",
    "PixelBltOnly",
    "PixelFormatMax",
};

void AppendResolutions(WideString& text, EFI_GRAPHICS_OUTPUT_PROTOCOL& graphics)
{
    AppendMessage(text, Msg::ResolutionList);
    for (uint32_t number = 0; number < graphics.Mode->MaxMode; number++) {
        size_t size = 0;
        EFI_GRAPHICS_OUTPUT_MODE_INFORMATION* info = nullptr;
        if (IsError(graphics.QueryMode(&graphics, number, &size, &info)))
            continue;
        const PoolPtr<EFI_GRAPHICS_OUTPUT_MODE_INFORMATION> owner(info);
        AppendMessage(text, Msg::Resolution, number, info->HorizontalResolution,
                      info->VerticalResolution);
    }
}

WideString DescribeEdid(const EFI_EDID_PROTOCOL* edid, Msg sizeLine, Msg dataHeading)
{
    constexpr size_t kIndent = 4;
    if (!edid)
        return {};
    WideString text = FormatMessage(sizeLine, edid->SizeOfEdid);
    if (edid->SizeOfEdid != 0 && edid->Edid) {
        AppendMessage(text, dataHeading);
        HexDumpToString(text, kIndent, 0, {edid->Edid, edid->SizeOfEdid});
    }
    return text;
}

} // namespace

WideString DumpTextOutput(EFI_HANDLE handle, bool verbose)
{
    auto* output = ProtocolOn<EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL>(handle);
    if (!output || !verbose)
        return {};
    WideString text = FormatMessage(Msg::TextOutput, output, output->Mode->Attribute);
    for (int32_t mode = 0; mode < output->Mode->MaxMode; mode++) {
        const TEXT_SIZE size = SizeOfTextMode(*output, mode).ValueOr({SIZE_MAX, SIZE_MAX}); // -1
        AppendMessage(text, Msg::TextMode, mode == output->Mode->Mode ? '*' : ' ', mode,
                      size.Columns, size.Rows);
    }
    return text;
}

WideString DumpGraphicsOutput(EFI_HANDLE handle, bool verbose)
{
    if (!verbose)
        return WideString(u"GraphicsOutput");
    auto* graphics = ProtocolOn<EFI_GRAPHICS_OUTPUT_PROTOCOL>(handle);
    if (!graphics || graphics->Mode->Info->PixelFormat >= std::size(kPixelFormatNames))
        return {};

    const auto& mode = *graphics->Mode;
    const auto& info = *mode.Info;
    const auto masks =
        info.PixelFormat == PixelBitMask ? info.PixelInformation : EFI_PIXEL_BITMASK();
    WideString text = FormatMessage(
        Msg::GraphicsMode, mode.MaxMode, mode.Mode, mode.FrameBufferBase, mode.FrameBufferSize,
        mode.SizeOfInfo, info.Version, info.HorizontalResolution, info.VerticalResolution,
        kPixelFormatNames[info.PixelFormat], info.PixelsPerScanLine, masks.RedMask, masks.GreenMask,
        masks.BlueMask);
    AppendResolutions(text, *graphics);
    return text;
}

WideString DumpDiscoveredEdid(EFI_HANDLE handle, bool verbose)
{
    if (!verbose)
        return WideString(u"EDIDDiscovered");
    return DescribeEdid(ProtocolOn<EFI_EDID_PROTOCOL>(handle, gEdidDiscoveredProtocolGuid),
                        Msg::DiscoveredEdidSize, Msg::DiscoveredEdidData);
}

WideString DumpActiveEdid(EFI_HANDLE handle, bool verbose)
{
    if (!verbose)
        return WideString(u"EDIDActive");
    return DescribeEdid(ProtocolOn<EFI_EDID_PROTOCOL>(handle, gEdidActiveProtocolGuid),
                        Msg::ActiveEdidSize, Msg::ActiveEdidData);
}

} // namespace shell
