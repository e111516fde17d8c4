// The SEC phase: puts the volumes where they were built to run, and enters the PEI foundation.
#include "base/firmware_volume.h"
#include "base/image.h"
#include "base/machine.h"
#include "base/pe_loader.h"
#include "base/serial.h"
#include "pei/lib/cmos.h"
#include "pei/lib/memory_layout.h"
#include "pei/lib/mtrr.h"
#include "standin/reset/descriptors.h"
#include "standin/reset/rom_layout.h"
#include "standin/reset/sec/exceptions.h"
#include "uefi/pi/pei_services.h"

namespace standin::sec {
namespace {

using namespace pei;

// The stack gets the larger part, since planning the MTRRs alone takes over 20 KiB of it.
constexpr MEMORY_REGION kHeap = {kTemporaryRam.Base, 24 * kKiB};
constexpr MEMORY_REGION kStack = {kHeap.End(), kTemporaryRam.Size - kHeap.Size};

// After a reset all memory is uncacheable, and PlatformPeim keeps the default type that it finds.
void MakeMemoryCacheable()
{
    if (MtrrsPresent())
        WriteMsr(kMtrrDefaultTypeMsr, kMtrrsEnabled | static_cast<uint64_t>(CACHE_TYPE::WriteBack));
}

FirmwareVolume CopyVolume(uint32_t addressInRom, const MEMORY_REGION& region)
{
    const Bytes volume = FirmwareVolume::At(PointerTo(addressInRom)).Span();
    CopyBytes(MutableBytesAt(PointerTo(region.Base), region.Size), volume);
    return FirmwareVolume::At(PointerTo(region.Base));
}

Result<EFI_PEI_CORE_ENTRY_POINT> FindFoundationEntry(const FirmwareVolume& volume)
{
    const FFS_FILE file =
        TRY(Require(volume.NextFileOfType(EFI_FV_FILETYPE_PEI_CORE), EFI_NOT_FOUND));
    const Bytes code = TRY(Require(FindFileSection(file, EFI_SECTION_PE32), EFI_NOT_FOUND));
    const PE_IMAGE_LOAD_CONTEXT image = TRY(GetImageInfo(code));
    return reinterpret_cast<EFI_PEI_CORE_ENTRY_POINT>(AddressOf(code.data()) + image.EntryPoint);
}

} // namespace

// What x64/reset_vector.S needs to get here.
extern "C" constinit const auto gSecGdt = kGdt;
extern "C" constinit const uint32_t gSecPageTables = kSecPageTables.Base;
extern "C" constinit const uint32_t gSecStackTop = kStack.End();

extern "C" [[noreturn]] void SecMain()
{
    SerialPortSetup();
    CatchExceptions(kSecData);
    MakeMemoryCacheable();

    const FirmwareVolume bootVolume = CopyVolume(RomTrailer().PeiVolume, kPeiVolume);
    // On a resume the DXE volume's place belongs to the operating system.
    if (!(kS3Supported && CmosReportsWake()))
        CopyVolume(RomTrailer().DxeVolume, kDxeVolume);

    const EFI_SEC_PEI_HAND_OFF handOff = {
        .DataSize = sizeof(handOff),
        .BootFirmwareVolumeBase = bootVolume.Span().data(),
        .BootFirmwareVolumeSize = bootVolume.Span().size(),
        .TemporaryRamBase = PointerTo(kTemporaryRam.Base),
        .TemporaryRamSize = kTemporaryRam.Size,
        .PeiTemporaryRamBase = PointerTo(kHeap.Base),
        .PeiTemporaryRamSize = kHeap.Size,
        .StackBase = PointerTo(kStack.Base),
        .StackSize = kStack.Size,
    };
    if (const auto enterFoundation = FindFoundationEntry(bootVolume))
        (*enterFoundation)(&handOff, nullptr);
    Fatal("cannot start the PEI foundation");
}

} // namespace standin::sec
