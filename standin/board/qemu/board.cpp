// Interrupts, exceptions and images on the QEMU machine.
#include "standin/core/board.h"

#include "base/address_space.h"
#include "base/byte_reader.h"
#include "base/format.h"
#include "base/image.h"
#include "base/machine.h"
#include "standin/board/qemu/clock.h"
#include "standin/board/qemu/page_protection.h"
#include "standin/core/images.h"
#include "standin/core/pool.h"
#include "standin/reset/descriptors.h"
#include "uefi/pe_image.h"

// In x64/entries.S.
extern "C" {
extern const uint8_t AlarmEntry[];
extern const uint8_t SpuriousEntry[];
EFI_STATUS CallWithWayOut(EFI_HANDLE image, EFI_SYSTEM_TABLE* table, EFI_IMAGE_ENTRY_POINT entry,
                          void** way);
[[noreturn]] void TakeWayOut(void* way, EFI_STATUS status);
extern const uint8_t __ImageBase[];
}

namespace standin::board {
namespace {

// As code it is an undefined instruction, and as the first member of a protocol no valid address.
constexpr uint64_t kNullTrap = 0x8000000000000B0F;

constinit INTERRUPT_GATE gIdt[kSpuriousVector + 1] = {};

// The vectors of the processor's exceptions, as Intel's manual names them.
constexpr unsigned kDoubleFault = 8;        // #DF
constexpr unsigned kStackSegmentFault = 12; // #SS
constexpr unsigned kGeneralProtection = 13; // #GP
constexpr unsigned kPageFault = 14;         // #PF

// A fault that a broken stack causes, and a fault in reporting one, run on a stack of their own so
// that they still report.
constexpr uint8_t kExceptionStackIndex = 1;
constexpr uint32_t kFaultsOnExceptionStack =
    (1 << kDoubleFault) | (1 << kStackSegmentFault) | (1 << kGeneralProtection) | (1 << kPageFault);
constexpr size_t kExceptionStackSize = 16 * kKiB;
constexpr uint16_t kTaskStateSelector = sizeof(kGdt);

alignas(16) constinit uint8_t gExceptionStack[kExceptionStackSize] = {};
constinit TASK_STATE_SEGMENT gTaskState = {};
constinit std::array<uint64_t, kGdt.size() + 2> gGdt = {};

// The GDT keeps the segments that the loader's had, in their places, and adds the task state.
void UseExceptionStack()
{
    gTaskState.InterruptStacks[kExceptionStackIndex - 1] =
        AddressOf(gExceptionStack) + sizeof(gExceptionStack);
    gTaskState.IoMapBase = sizeof(gTaskState);
    const auto taskState = TaskStateDescriptor(AddressOf(&gTaskState));
    std::copy(taskState.begin(), taskState.end(),
              std::copy(kGdt.begin(), kGdt.end(), gGdt.begin()));
    const DESCRIPTOR_TABLE_REGISTER gdtr = {sizeof(gGdt) - 1, AddressOf(gGdt.data())};
    asm volatile("lgdt %0; ltr %1" : : "m"(gdtr), "r"(kTaskStateSelector) : "memory");
}

} // namespace

void Start()
{
    UseExceptionStack();
    for (size_t vector = 0; vector < kExceptionCount; vector++) {
        const bool own = (kFaultsOnExceptionStack >> vector & 1) != 0;
        gIdt[vector] =
            InterruptGateTo(AddressOf(ExceptionEntries[vector]), own ? kExceptionStackIndex : 0);
    }
    gIdt[kAlarmVector] = InterruptGateTo(AddressOf(AlarmEntry));
    gIdt[kSpuriousVector] = InterruptGateTo(AddressOf(SpuriousEntry));
    WriteIdtr({sizeof(gIdt) - 1, AddressOf(gIdt)});

    // Loaders read the first page, so it stays mapped. A null call must fail all the same.
    NativeMmioStore(0, sizeof(kNullTrap), kNullTrap);
    StartClock();
}

void Stop()
{
    StopClock();
    ReleasePageProtections();
}

extern "C" [[noreturn]] void ReportException(uint32_t vector, const INTERRUPT_FRAME& frame)
{
    // After a call to nowhere, the return address tells who made it. It is read only within the
    // memory that the firmware maps, so that a stack pointer gone astray does not fault again.
    std::optional<core::CODE_PLACE> place = core::PlaceOfCode(frame.Rip);
    if (!place && IsReachableRange(frame.Rsp, sizeof(uint64_t)))
        place = core::PlaceOfCode(*PointerTo<uint64_t>(frame.Rsp));
    const auto [image, offset] = place.value_or(core::CODE_PLACE{"unknown", frame.Rip});

    char reason[48];
    NarrowFormat(reason, "processor exception %d at 0x%lx", vector, frame.Rip);
    FatalAt(image, offset, reason);
}

void* AllocateBlock(EFI_MEMORY_TYPE type, size_t size)
{
    return core::AllocateFromPages(type, size);
}

bool FreeBlock(void* block)
{
    return core::FreeToPages(block);
}

Result<IMAGE_CODE> BindImage(Bytes image, size_t entryOffset)
{
    return IMAGE_CODE{
        reinterpret_cast<EFI_IMAGE_ENTRY_POINT>(AddressOf(image.data()) + entryOffset)};
}

void UnbindImage(const IMAGE_CODE&) {}

Bytes CoreImage()
{
    const Bytes headers = BytesAt(__ImageBase, EFI_PAGE_SIZE);
    const size_t optional =
        ReadAt<IMAGE_DOS_HEADER>(headers)->PeHeaderOffset + sizeof(IMAGE_PE_HEADER);
    return BytesAt(__ImageBase, ReadAt<IMAGE_OPTIONAL_HEADER64>(headers, optional)->SizeOfImage);
}

EFI_STATUS CallImage(EFI_IMAGE_ENTRY_POINT entry, EFI_HANDLE image, EFI_SYSTEM_TABLE* table,
                     void** way)
{
    return CallWithWayOut(image, table, entry, way);
}

void LeaveImage(void* way, EFI_STATUS status)
{
    TakeWayOut(way, status);
}

} // namespace standin::board
