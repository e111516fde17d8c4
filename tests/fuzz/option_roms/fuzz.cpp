// Any bytes as an option ROM file: its chain of images, and the drivers they hold, unpacked.
#include "shell/commands/diagnostic/debug/decompression.h"
#include "shell/commands/diagnostic/debug/option_rom_images.h"
#include "tests/support/firmware/firmware.h"

using namespace shell::debug1;

constexpr size_t kLargestDriver = 256 * kKiB;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Firmware firmware;
    ByteReader rom({data, size});
    while (const Result<ROM_IMAGE> image = ReadRomImage(rom)) {
        const Bytes driver = RomDriverIn(*image);
        if (!driver.empty() &&
            image->Header.CompressionType == EFI_PCI_EXPANSION_ROM_HEADER_COMPRESSED) {
            // A stream says how large it unpacks; clearing gigabytes would find nothing more.
            if (const auto stream = CompressedStream::Open(driver);
                stream && stream->OriginalSize() <= kLargestDriver)
                (void)stream->Decompress();
        }
        if ((image->Data.Indicator & PCI_DATA_STRUCTURE::kLastImage) || rom.AtEnd())
            break;
    }
    return 0;
}
