// Graphics output on QEMU's standard VGA adapter, through the display registers in its second BAR.
#include "base/driver/controller_driver.h"
#include "base/dxe/pcd.h"
#include "base/io.h"
#include "standin/pci/drivers.h"
#include "standin/pci/pci_io_client.h"
#include "uefi/protocol/graphics_output.h"

namespace standin::pci {
namespace {

using PIXEL = EFI_GRAPHICS_OUTPUT_BLT_PIXEL;
using MODE_INFORMATION = EFI_GRAPHICS_OUTPUT_MODE_INFORMATION;

constexpr IDENTITY kAdapter = {.Vendor = 0x1234, .Device = 0x1111};
constexpr uint8_t kFrameBufferBar = 0;
constexpr uint8_t kRegistersBar = 2;

constexpr size_t kAttributeController = 0x400;
constexpr uint8_t kScreenOn = 0x20;

constexpr size_t kDisplayRegisters = 0x500;
enum DISPLAY_REGISTER : uint8_t { kWidth = 1, kHeight = 2, kDepth = 3, kEnable = 4 };
constexpr uint16_t kEnabledWithLinearFrameBuffer = 0x41;

// ACPI's id for the first VGA output.
constexpr uint32_t kOutputAddress = 0x80010100;

struct RESOLUTION {
    uint32_t Width;
    uint32_t Height;

    size_t Size() const { return size_t{Width} * Height * sizeof(PIXEL); }
    bool operator==(const RESOLUTION&) const = default;
};

// By size, so that those that fit the frame buffer come first.
constexpr RESOLUTION kResolutions[] = {{640, 480},  {800, 600},   {1024, 768}, {1280, 720},
                                       {1280, 800}, {1280, 1024}, {1600, 900}, {1920, 1080}};

MODE_INFORMATION InformationOn(RESOLUTION resolution)
{
    return {
        .HorizontalResolution = resolution.Width,
        .VerticalResolution = resolution.Height,
        .PixelFormat = PixelBlueGreenRedReserved8BitPerColor,
        .PixelsPerScanLine = resolution.Width,
    };
}

// The top left corner of a rectangle of pixels.
struct CORNER {
    uint8_t* Start;
    size_t Pitch;

    CORNER Moved(size_t x, size_t y) const { return {Row(y) + x * sizeof(PIXEL), Pitch}; }
    uint8_t* Row(size_t y) const { return Start + y * Pitch; }
};

// The rectangles may overlap.
void CopyRectangle(CORNER to, CORNER from, size_t width, size_t height)
{
    for (size_t i = 0; i < height; i++) {
        const size_t y = to.Start > from.Start ? height - 1 - i : i;
        MoveBytes(to.Row(y), from.Row(y), width * sizeof(PIXEL));
    }
}

void FillRectangle(CORNER to, PIXEL colour, size_t width, size_t height)
{
    for (size_t y = 0; y < height; y++)
        std::fill_n(reinterpret_cast<uint32_t*>(to.Row(y)), width, std::bit_cast<uint32_t>(colour));
}

class Vga : public Controller {
public:
    using TAKEN = EFI_PCI_IO_PROTOCOL;
    static constexpr char16_t kDriverName[] = u"VGA Graphics Driver";

    static bool Supports(EFI_HANDLE, TAKEN& pciIo) { return IdentityOf(pciIo) == kAdapter; }

    EFI_STATUS Start(TAKEN& pciIo)
    {
        const MutableBytes frameBuffer = TRY(MemoryOfBar(pciIo, kFrameBufferBar));
        const MutableBytes registers = TRY(MemoryOfBar(pciIo, kRegistersBar));
        TRY(Enable(pciIo, EFI_PCI_IO_ATTRIBUTE_MEMORY));
        registers_ = AddressOf(registers.data());
        mode_.FrameBufferBase = AddressOf(frameBuffer.data());
        mode_.MaxMode = std::count_if(
            std::begin(kResolutions), std::end(kResolutions),
            [&](RESOLUTION resolution) { return resolution.Size() <= frameBuffer.size(); });
        TRY(SetMode(PreferredMode()));

        SetName(u"VGA Adapter");
        const ACPI_ADR_DEVICE_PATH output = {DpHeaderOf<ACPI_ADR_DEVICE_PATH>(), kOutputAddress};
        return AddChild(DpAppendNode(DpOfHandle(Handle()), &output.Header), &protocol_);
    }

private:
    uint32_t PreferredMode() const
    {
        const RESOLUTION wanted = {PcdRead32(kPcdVideoHorizontalResolution),
                                   PcdRead32(kPcdVideoVerticalResolution)};
        const size_t mode =
            std::find(std::begin(kResolutions), std::end(kResolutions), wanted) - kResolutions;
        return mode < mode_.MaxMode ? mode : 0;
    }

    void Set(DISPLAY_REGISTER index, uint16_t value) const
    {
        MmioStore16(registers_ + kDisplayRegisters + index * sizeof(value), value);
    }

    EFI_STATUS QueryMode(uint32_t mode, size_t* size, MODE_INFORMATION** information) const
    {
        TRY(Require(mode < mode_.MaxMode && size && information, EFI_INVALID_PARAMETER));
        PoolPtr<MODE_INFORMATION> copy = TRY(Allocated(PoolNew<MODE_INFORMATION>()));
        *copy = InformationOn(kResolutions[mode]);
        *size = sizeof(*copy);
        *information = copy.release();
        return EFI_SUCCESS;
    }

    // The adapter clears the screen as it is enabled.
    EFI_STATUS SetMode(uint32_t mode)
    {
        TRY(Require(mode < mode_.MaxMode, EFI_UNSUPPORTED));
        const RESOLUTION resolution = kResolutions[mode];
        Set(kEnable, 0);
        Set(kDepth, sizeof(PIXEL) * 8);
        Set(kWidth, resolution.Width);
        Set(kHeight, resolution.Height);
        Set(kEnable, kEnabledWithLinearFrameBuffer);
        if (mode_.FrameBufferSize == 0)
            MmioStore8(registers_ + kAttributeController, kScreenOn);
        information_ = InformationOn(resolution);
        mode_.Mode = mode;
        mode_.FrameBufferSize = resolution.Size();
        return EFI_SUCCESS;
    }

    Result<CORNER> OnScreen(size_t x, size_t y, size_t width, size_t height) const
    {
        const RESOLUTION screen = kResolutions[mode_.Mode];
        TRY(Require(FitsWithin(x, width, screen.Width) && FitsWithin(y, height, screen.Height),
                    EFI_INVALID_PARAMETER));
        return CORNER{PointerTo<uint8_t>(mode_.FrameBufferBase), screen.Width * sizeof(PIXEL)}
            .Moved(x, y);
    }

    EFI_STATUS Blt(PIXEL* buffer, EFI_GRAPHICS_OUTPUT_BLT_OPERATION operation, size_t sourceX,
                   size_t sourceY, size_t destinationX, size_t destinationY, size_t width,
                   size_t height, size_t delta) const
    {
        const bool readsScreen =
            operation == EfiBltVideoToBltBuffer || operation == EfiBltVideoToVideo;
        TRY(Require(operation <= EfiBltVideoToVideo && width > 0 && height > 0 &&
                        (buffer || operation == EfiBltVideoToVideo),
                    EFI_INVALID_PARAMETER));
        const CORNER memory = {reinterpret_cast<uint8_t*>(buffer),
                               delta > 0 ? delta : width * sizeof(PIXEL)};
        const CORNER to = TRY(operation == EfiBltVideoToBltBuffer
                                  ? memory.Moved(destinationX, destinationY)
                                  : OnScreen(destinationX, destinationY, width, height));
        if (operation == EfiBltVideoFill) {
            FillRectangle(to, *buffer, width, height);
            return EFI_SUCCESS;
        }
        const CORNER from = TRY(readsScreen ? OnScreen(sourceX, sourceY, width, height)
                                            : memory.Moved(sourceX, sourceY));
        CopyRectangle(to, from, width, height);
        return EFI_SUCCESS;
    }

    uint64_t registers_ = 0;
    MODE_INFORMATION information_ = {};
    EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE mode_ = {.Info = &information_,
                                               .SizeOfInfo = sizeof(information_)};
    EFI_GRAPHICS_OUTPUT_PROTOCOL protocol_ = {
        .QueryMode = Forward<&Vga::protocol_, &Vga::QueryMode>,
        .SetMode = Forward<&Vga::protocol_, &Vga::SetMode>,
        .Blt = Forward<&Vga::protocol_, &Vga::Blt>,
        .Mode = &mode_,
    };
};

} // namespace

EFI_STATUS InstallVgaDriver()
{
    return ControllerDriver<Vga>::Install();
}

} // namespace standin::pci
