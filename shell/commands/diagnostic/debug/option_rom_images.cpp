#include "shell/commands/diagnostic/debug/option_rom_images.h"

#include "uefi/pe_image.h"

namespace shell::debug1 {

Result<ROM_IMAGE> ReadRomImage(ByteReader& rom)
{
    const auto header = rom.Peek<EFI_PCI_EXPANSION_ROM_HEADER>();
    TRY(Require(header && header->Signature == PCI_EXPANSION_ROM_HEADER_SIGNATURE,
                EFI_VOLUME_CORRUPTED));
    const auto data = ReadAt<PCI_DATA_STRUCTURE>(rom.Rest(), header->PcirOffset);
    TRY(Require(header->PcirOffset != 0 && IsAligned(header->PcirOffset, sizeof(uint32_t)) &&
                    data && data->Signature == PCI_DATA_STRUCTURE::kSignature,
                EFI_NOT_FOUND));
    TRY(Require(data->ImageLength != 0, EFI_VOLUME_CORRUPTED));
    const Bytes contents =
        TRY(Require(rom.ReadBytes(data->ImageLength * kOptionRomBlockSize), EFI_NOT_FOUND));
    return ROM_IMAGE{*header, *data, contents};
}

Bytes RomDriverIn(const ROM_IMAGE& image)
{
    const EFI_PCI_EXPANSION_ROM_HEADER& header = image.Header;
    const auto used = Slice(image.Contents, 0, header.InitializationSize * kOptionRomBlockSize);
    const bool isDriver = header.EfiSubsystem == IMAGE_SUBSYSTEM_EFI_BOOT_SERVICE_DRIVER ||
                          header.EfiSubsystem == IMAGE_SUBSYSTEM_EFI_RUNTIME_DRIVER;
    if (!used || !isDriver || image.Data.CodeType != PCI_CODE_TYPE_EFI_IMAGE ||
        header.EfiSignature != EFI_PCI_EXPANSION_ROM_HEADER_EFISIGNATURE ||
        header.CompressionType > EFI_PCI_EXPANSION_ROM_HEADER_COMPRESSED)
        return {};
    return TailOf(*used, header.EfiImageHeaderOffset);
}

} // namespace shell::debug1
