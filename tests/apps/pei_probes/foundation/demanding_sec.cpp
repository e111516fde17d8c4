// Steps between the reset code and the foundation, to be a SEC that leaves PPIs all over temporary
// RAM and poisons it when it is given up. At the end of the phase it prints what they hold.
#include "base/build_setting.h"
#include "base/firmware_volume.h"
#include "base/pe_loader.h"
#include "base/pool.h"
#include "pei/lib/memory_layout.h"
#include "pei/lib/services.h"
#include "tests/apps/pei_probes/say.h"
#include "uefi/ppi/milestones.h"
#include "uefi/ppi/sec.h"

namespace {

constexpr EFI_GUID kNoteGuid = "0f6d27b4-93a1-4c58-b0e2-5d84c7196fa3"_guid;
constexpr size_t kHoleSize = 64;

// Whether it moves temporary RAM itself. The foundation then follows no pointer into a hole.
constexpr bool kMovesRam = BuildSetting("MovesRam", false);

constinit EFI_SEC_PEI_HAND_OFF gHandOff = {};

// A PPI that is a text, with its descriptor.
struct NOTE {
    EFI_PEI_PPI_DESCRIPTOR Descriptor;
    char Text[8];
};

const EFI_PEI_PPI_DESCRIPTOR& WriteNote(void* place, NarrowView text)
{
    auto& note = *static_cast<NOTE*>(place);
    note = {.Descriptor = DescribePpi(kNoteGuid, note.Text)};
    CopyBytes(MutableBytesOf(note.Text), BytesOf(text));
    return note.Descriptor;
}

EFI_STATUS PoisonTemporaryRam()
{
    FillBytes(PointerTo(pei::kTemporaryRam.Base), pei::kTemporaryRam.Size, 0xDD);
    return EFI_SUCCESS;
}

constexpr EFI_PEI_TEMPORARY_RAM_DONE_PPI kDone = {PoisonTemporaryRam};

// Gives the distance by which the stack has moved.
uint64_t CopyTemporaryRam(const EFI_PEI_SERVICES**, EFI_PHYSICAL_ADDRESS, EFI_PHYSICAL_ADDRESS to)
{
    MoveBytes(PointerTo(to), gHandOff.StackBase, gHandOff.StackSize);
    MoveBytes(PointerTo(to + gHandOff.StackSize), gHandOff.PeiTemporaryRamBase,
              gHandOff.PeiTemporaryRamSize);
    return to - AddressOf(gHandOff.StackBase);
}

[[gnu::naked]] EFI_STATUS MigrateTemporaryRam(const EFI_PEI_SERVICES**, EFI_PHYSICAL_ADDRESS,
                                              EFI_PHYSICAL_ADDRESS, size_t)
{
    asm("sub $40, %%rsp; call %P0; lea 40(%%rsp, %%rax), %%rsp; xor %%eax, %%eax; ret"
        :
        : "i"(CopyTemporaryRam));
}

constexpr EFI_PEI_TEMPORARY_RAM_SUPPORT_PPI kSupport = {MigrateTemporaryRam};

EFI_STATUS LeaveNotesInTheHeap(const EFI_PEI_SERVICES**, const EFI_PEI_NOTIFY_DESCRIPTOR*, void*)
{
    InvokeInstallPpi(WriteNote(PoolAlloc(sizeof(NOTE)), "pool"));
    return InvokeInstallPpi(WriteNote(AllocatePagesOfType(EfiBootServicesData, 1), "pages"));
}

EFI_STATUS PrintNotes(const EFI_PEI_SERVICES**, const EFI_PEI_NOTIFY_DESCRIPTOR*, void*)
{
    for (size_t i = 0; const char* text = LocatePpi<char>(kNoteGuid, i); i++)
        Say("note %a\n", text);
    return EFI_SUCCESS;
}

// This image's file comes first. It is deleted, so that the foundation finds itself for shadowing.
EFI_PEI_CORE_ENTRY_POINT StepAside(const FirmwareVolume& volume)
{
    const auto* own = volume.NextFileOfType(EFI_FV_FILETYPE_PEI_CORE)->Header;
    const_cast<EFI_FFS_FILE_HEADER*>(own)->State ^= EFI_FILE_DELETED;
    const Bytes code =
        *FindFileSection(*volume.NextFileOfType(EFI_FV_FILETYPE_PEI_CORE), EFI_SECTION_PE32);
    return reinterpret_cast<EFI_PEI_CORE_ENTRY_POINT>(AddressOf(code.data()) +
                                                      GetImageInfo(code)->EntryPoint);
}

} // namespace

extern "C" void DemandingSecEntry(const EFI_SEC_PEI_HAND_OFF* given)
{
    EFI_SEC_PEI_HAND_OFF handOff = *given;
    handOff.PeiTemporaryRamBase = PointerTo(AddressOf(given->PeiTemporaryRamBase) + kHoleSize);
    handOff.PeiTemporaryRamSize -= kHoleSize;
    gHandOff = handOff;

    NOTE onStack;
    EFI_PEI_DESCRIPTOR list[] = {
        {.Ppi = WriteNote(&onStack, "stack")},
        {.Ppi = kMovesRam ? DescribePpi(kSupport) : WriteNote(given->PeiTemporaryRamBase, "hole")},
        {.Ppi = DescribePpi(kDone)},
        {.Notify = DescribeNotify(gTemporaryRamDonePpiGuid, LeaveNotesInTheHeap)},
        {.Notify = DescribeNotify(gEndOfPeiPhasePpiGuid, PrintNotes)},
    };
    for (EFI_PEI_DESCRIPTOR& descriptor : std::span(list).first(std::size(list) - 1))
        descriptor.Ppi.Flags &= ~size_t{EFI_PEI_PPI_DESCRIPTOR_TERMINATE_LIST};
    StepAside(FirmwareVolume::At(given->BootFirmwareVolumeBase))(&handOff, list);
}
