// Tries what only a real machine can show of the DXE core. The last word of its load options
// chooses the experiment.
#include "base/address_space.h"
#include "base/byte_reader.h"
#include "base/driver/image_entry.h"
#include "base/dxe/acpi.h"
#include "base/dxe/console.h"
#include "base/dxe/event.h"
#include "base/dxe/pcd.h"
#include "base/dxe/tpl.h"
#include "base/io.h"
#include "base/machine.h"
#include "base/page_table.h"
#include "base/serial.h"
#include "uefi/protocol/loaded_image.h"

namespace {

constexpr char16_t kFarewell[] = u"farewell";
constinit volatile size_t gTicks = 0;
constinit volatile size_t gNoEnd = SIZE_MAX;

void Tick()
{
    gTicks = gTicks + 1;
}

EFI_STATUS ListSettings()
{
    const PCD_TOKEN_PROTOCOL* settings = TRY(Require(LocatePcdTokenService(), EFI_NOT_FOUND));
    for (size_t token = 0; !IsError(settings->GetNextToken(nullptr, &token)) && token != 0;) {
        uint64_t value = 0;
        CopyBytes(MutableBytesOf(value),
                  BytesAt(settings->GetPtr(token), settings->GetSize(token)));
        ConsolePrint("%d=%lx\n", token, value);
    }
    return EFI_SUCCESS;
}

// Ends only if the timer interrupts code that calls no service.
EFI_STATUS SpinForTicks()
{
    constexpr size_t kWanted = 20;
    const Event timer = TRY(Event::Timer(Calling<Tick>(TPL_NOTIFY)));
    TRY(timer.SignalEvery(kTimerMillisecond));
    const RaisedTpl callback(TPL_CALLBACK);
    while (gTicks < kWanted) {
    }
    return EFI_SUCCESS;
}

EFI_STATUS CallNull()
{
    EFI_STATUS (*volatile function)() = nullptr;
    ConsolePrint("returned %r\n", function());
    return EFI_SUCCESS;
}

EFI_STATUS CallNullProtocol()
{
    EFI_SIMPLE_TEXT_INPUT_PROTOCOL* volatile input = nullptr;
    ConsolePrint("returned %r\n", input->Reset(input, false));
    return EFI_SUCCESS;
}

// The stack pointer lies beyond all that the firmware maps, so pushing the frame of the fault that
// the null trap raises faults too.
EFI_STATUS JumpToNullWithoutStack()
{
    const uint64_t unmapped = ReachableAddressLimit() + EFI_PAGE_SIZE;
    asm volatile("mov %0, %%rsp; jmp *%1" : : "r"(unmapped), "r"(uint64_t{0}));
    __builtin_unreachable();
}

EFI_STATUS HangUnderWatchdog()
{
    TRY(gBootServices->SetWatchdogTimer(1, 0, 0, nullptr));
    const RaisedTpl notify(TPL_NOTIFY);
    for (;;)
        Tick();
}

EFI_STATUS ExitFromWithin()
{
    gBootServices->RaiseTPL(TPL_CALLBACK);
    auto* text = static_cast<char16_t*>(PoolDup(sizeof(kFarewell), kFarewell));
    gBootServices->Exit(gImageHandle, EFI_ACCESS_DENIED, sizeof(kFarewell), text);
    return EFI_SUCCESS;
}

// Each level keeps a page of the stack, until the stack ends.
size_t Recurse(size_t depth)
{
    volatile uint8_t page[EFI_PAGE_SIZE];
    page[0] = static_cast<uint8_t>(depth);
    return depth == gNoEnd ? 0 : Recurse(depth + 1) + page[0];
}

EFI_STATUS OverflowTheStack()
{
    ConsolePrint("returned %d\n", Recurse(0));
    return EFI_SUCCESS;
}

// Were the write done, it would unmap the first 512 GiB, and with them the exception handlers.
EFI_STATUS WriteToThePageTables()
{
    constexpr uint64_t kTableAddress = ~uint64_t{EFI_PAGE_SIZE - 1};
    auto* top =
        PointerTo<volatile uint64_t>(ReadControlRegister(CONTROL_REGISTER::Cr3) & kTableAddress);
    top[0] = 0;
    return EFI_SUCCESS;
}

// The guard page below the stack: the first page that the firmware left unmapped.
uint64_t FindUnmappedPage()
{
    using namespace page_table;
    uint64_t found = 0;
    ForEachTableOfPagesBelow4Gib(
        ReadControlRegister(CONTROL_REGISTER::Cr3), [&](uint64_t start, const uint64_t* pages) {
            for (uint64_t page = 0; page < kEntriesPerTable && found == 0; page++) {
                if ((pages[page] & kPresent) == 0)
                    found = start + page * EFI_PAGE_SIZE;
            }
        });
    return found;
}

constinit uint8_t gMemoryMap[64 * kKiB] = {};

EFI_STATUS ExitBootServices()
{
    EFI_STATUS status = EFI_INVALID_PARAMETER;
    while (status == EFI_INVALID_PARAMETER) {
        size_t size = sizeof(gMemoryMap);
        size_t key = 0;
        size_t descriptorSize = 0;
        uint32_t version = 0;
        TRY(gBootServices->GetMemoryMap(&size, reinterpret_cast<EFI_MEMORY_DESCRIPTOR*>(gMemoryMap),
                                        &key, &descriptorSize, &version));
        status = gBootServices->ExitBootServices(gImageHandle, key);
    }
    return status;
}

// Guard pages and page tables are boot services data, which is the loader's after ExitBootServices.
EFI_STATUS WriteAfterExit()
{
    auto* guard = PointerTo<volatile uint64_t>(TRY(Require(FindUnmappedPage(), EFI_NOT_FOUND)));
    auto* top = PointerTo<volatile uint64_t>(ReadControlRegister(CONTROL_REGISTER::Cr3) &
                                             page_table::kAddressBits);
    TRY(ExitBootServices());
    *guard = 1;
    top[page_table::kEntriesPerTable - 1] = top[page_table::kEntriesPerTable - 1];
    SerialPortWrite("wrote to a guard page and to the page tables\n");
    HaltForever();
}

// What the FADT says of the sleep controls, up to PM1a_CNT_BLK.
struct [[gnu::packed]] FADT_POWER_BLOCKS {
    ACPI_FADT_LINKS Links;
    uint8_t Unused[12];
    uint32_t Pm1aEvent;
    uint32_t Pm1bEvent;
    uint32_t Pm1aControl;
};
static_assert(sizeof(FADT_POWER_BLOCKS) == 68);

// Runs in 32-bit protected mode and prints "W", then 0 for 32-bit code (64-bit code would skip the
// dec), the paging bit and the protection bit of CR0, and halts.
constexpr uint8_t kWakeIn32BitMode[] = {
    0xBA, 0xF8, 0x03, 0x00, 0x00, // mov edx, 0x3F8
    0xB0, 'W',  0xEE,             // mov al, 'W'; out dx, al
    0xB8, 0x01, 0x00, 0x00, 0x00, // mov eax, 1
    0x48, 0x90,                   // dec eax; nop  (a REX.W nop in 64-bit code)
    0x04, '0',  0xEE,             // add al, '0'; out dx, al
    0x0F, 0x20, 0xC0,             // mov eax, cr0
    0x50,                         // push eax
    0xC1, 0xE8, 0x1F,             // shr eax, 31
    0x04, '0',  0xEE,             // add al, '0'; out dx, al
    0x58,                         // pop eax
    0x24, 0x01,                   // and al, 1
    0x04, '0',  0xEE,             // add al, '0'; out dx, al
    0xB0, '\n', 0xEE,             // mov al, newline; out dx, al
    0xFA, 0xF4, 0xEB, 0xFD,       // cli; hlt; jmp to the hlt
};

// QEMU's chipsets take sleep type 1 for S3.
constexpr uint16_t kSleepToRam = (1 << 10) | (1 << 13);

// Leaves a 32-bit protected-mode waking vector, and sleeps.
EFI_STATUS SleepToWakeIn32BitMode()
{
    const auto* fadt = TRY(FindAcpiTable<FADT_POWER_BLOCKS>(kFadtSignature));
    uint64_t code = UINT32_MAX;
    TRY(gBootServices->AllocatePages(AllocateMaxAddress, EfiReservedMemoryType, 1, &code));
    CopyBytes(MutableBytesAt(PointerTo<uint8_t>(code), sizeof(kWakeIn32BitMode)),
              BytesOf(kWakeIn32BitMode));
    auto& facs = *PointerTo<ACPI_FACS>(fadt->Links.Facs);
    facs.FirmwareWakingVector = 0;
    facs.XFirmwareWakingVector = code;
    facs.OspmFlags &= ~ACPI_FACS::kWake64Requested;
    PortWrite16(fadt->Pm1aControl, kSleepToRam);
    return EFI_DEVICE_ERROR;
}

constexpr struct {
    WideView Name;
    EFI_STATUS (*Run)();
} kExperiments[] = {
    {u"settings", ListSettings},
    {u"ticks", SpinForTicks},
    {u"null-function", CallNull},
    {u"null-protocol", CallNullProtocol},
    {u"null-without-stack", JumpToNullWithoutStack},
    {u"hang", HangUnderWatchdog},
    {u"exit", ExitFromWithin},
    {u"sleep-32", SleepToWakeIn32BitMode},
    {u"overflow-stack", OverflowTheStack},
    {u"write-page-tables", WriteToThePageTables},
    {u"write-after-leaving", WriteAfterExit},
};

EFI_STATUS Main()
{
    const auto* image =
        TRY(Require(ProtocolOn<EFI_LOADED_IMAGE_PROTOCOL>(gImageHandle), EFI_NOT_FOUND));
    const WideView options = TextIn<char16_t>(BytesAt(image->LoadOptions, image->LoadOptionsSize));
    for (const auto& experiment : kExperiments) {
        if (options.ends_with(experiment.Name))
            return experiment.Run();
    }
    return EFI_INVALID_PARAMETER;
}

} // namespace

const IMAGE_ENTRY_SETTINGS gImageEntrySettings = {.Entry = Main};
