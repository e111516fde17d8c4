/*
 * Boots the PEI foundation inside a test process, with mapped memory for RAM and the test's
 * functions for PEIMs. Code stores a function and puts its index in a section; the loader PPI
 * accepts files with such a section and gives them all one entry point, which looks the function
 * up and calls it. Boot plays SEC and returns when the foundation halts. The PPIs are plain
 * function pointers without a context, so they reach the machine through ThePeiMachine.
 */
#include "tests/support/pei/pei_machine.h"

#include <sys/mman.h>

#include "pei/foundation/foundation.h"
#include "uefi/ppi/dxe_ipl.h"
#include "uefi/ppi/load_file.h"
#include "uefi/ppi/sec.h"
#include "uefi/ppi/status_code.h"

namespace {

constexpr size_t kTemporarySize =
    PeiMachine::kHoleSize + PeiMachine::kHeapSize + PeiMachine::kStackSize;
constexpr size_t kMemorySize = 1 * kMiB;
// A version section with other contents would be read as an index too.
constexpr EFI_SECTION_TYPE kCodeSection = EFI_SECTION_VERSION; // holds the index of a body
constexpr uint16_t kPmBase = 0x600;
constexpr uint64_t kTicksPerSecond = 3'579'545;

MutableBytes Map(size_t size)
{
    return MutableBytesAt(
        mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0), size);
}

} // namespace

PeiMachine& ThePeiMachine()
{
    // The cast holds only while the current hardware is a PeiMachine.
    return static_cast<PeiMachine&>(standin::Hardware::Current());
}

const pei::FOUNDATION_SETTINGS& pei::Settings()
{
    return ThePeiMachine().Settings;
}

PeiMachine::PeiMachine() : TemporaryRam(Map(kTemporarySize)), Memory(Map(kMemorySize))
{
    // On x64 the PEI services pointer is kept in the 8 bytes before the IDT, here the first of
    // temporary RAM. The table has 32 entries of 16 bytes and ends at 0x208, well inside the hole,
    // so the heap cannot overwrite it.
    Idtr = {.Limit = 0x1FF, .Base = AddressOf(TemporaryRam.data()) + sizeof(void*)};
}

PeiMachine::~PeiMachine()
{
    munmap(TemporaryRam.data(), kTemporarySize);
    munmap(Memory.data(), kMemorySize);
}

Blob PeiMachine::Code(std::function<void()> body)
{
    // A deque leaves its elements in place as it grows, so a body may be running while another is
    // added.
    bodies_.push_back(std::move(body));
    return Section(kCodeSection, BlobOf(bodies_.size() - 1));
}

Blob PeiMachine::Peim(std::function<void()> body, const std::vector<EFI_GUID>& needs)
{
    // Starting from TRUE makes an empty list of needs valid. Two needs give TRUE, PUSH a, AND,
    // PUSH b, AND, END.
    Blob depex = {EFI_DEP_TRUE};
    for (const EFI_GUID& guid : needs)
        depex = Join({depex, {EFI_DEP_PUSH}, BlobOf(guid), {EFI_DEP_AND}});
    depex.push_back(EFI_DEP_END);
    // The number is taken before Code adds the body, so the first PEIM of a machine is 0x1000 and
    // later ones differ.
    const EFI_GUID name = NameOf(0x1000 + bodies_.size());
    return FfsFile(name, EFI_FV_FILETYPE_PEIM,
                   {Section(EFI_SECTION_PEI_DEPEX, depex), Code(std::move(body))});
}

Blob PeiMachine::MemoryPeim()
{
    return Peim([this] { InvokeInstallPeiMemory(AddressOf(Memory.data()), Memory.size()); });
}

void PeiMachine::Install(const EFI_GUID& guid, const void* ppi)
{
    // The foundation keeps pointers to the descriptor and its GUID, so both live in deques, which
    // do not move them.
    InvokeInstallPpi(descriptors_.emplace_back(DescribePpi(guids_.emplace_back(guid), ppi)));
}

double PeiMachine::Seconds() const
{
    // This time advances only when the PM timer is read.
    return static_cast<double>(ticks_) / kTicksPerSecond;
}

std::vector<EFI_PEI_PPI_DESCRIPTOR> PeiMachine::OwnPpis() const
{
    // Gives null for a file without the section or with an index out of range, which makes the
    // loader refuse it.
    static constexpr auto kBodyOf = [](EFI_PEI_FILE_HANDLE file) -> std::function<void()>* {
        auto& bodies = ThePeiMachine().bodies_;
        const auto index = ReadAt<size_t>(InvokeFindSectionData(kCodeSection, file).ValueOr({}));
        return index && *index < bodies.size() ? &bodies[*index] : nullptr;
    };
    // The lookup needs no check, because the loader gives this entry only to files that have a
    // body.
    static constexpr EFI_PEIM_ENTRY_POINT2 kEntry = [](EFI_PEI_FILE_HANDLE file, auto) {
        ThePeiMachine().currentFile_ = file;
        (*kBodyOf(file))();
        return EFI_SUCCESS;
    };
    // The loader names this as the image of every file, though the entry point lies outside it.
    static constexpr TINY_IMAGE kImage;
    static constexpr EFI_PEI_LOAD_FILE_PPI kLoader = {
        [](auto, auto file, auto address, auto size, auto entry, auto authentication) {
            if (!kBodyOf(file))
                return EFI_NOT_FOUND;
            *address = AddressOf(&kImage);
            *size = sizeof(kImage);
            *entry = reinterpret_cast<uint64_t>(kEntry);
            *authentication = InvokeFindSectionData3(kCodeSection, 0, file)->AuthenticationStatus;
            return EFI_SUCCESS;
        }};
    static constexpr EFI_PEI_PROGRESS_CODE_PPI kRouter = {
        [](auto, uint32_t type, uint32_t value, auto, auto, auto) {
            if ((type & EFI_STATUS_CODE_TYPE_MASK) == EFI_ERROR_CODE)
                ThePeiMachine().Errors.push_back(value);
            return EFI_SUCCESS;
        }};
    static constexpr EFI_PEI_TEMPORARY_RAM_DONE_PPI kPoisoner = {[] {
        // This also wipes the list that Boot left on the stack, so a pointer kept into temporary
        // RAM shows up as 0xDD bytes.
        std::ranges::fill(ThePeiMachine().TemporaryRam, 0xDD);
        return EFI_SUCCESS;
    }};
    static constexpr EFI_DXE_IPL_PPI kDxeIpl = {[](auto, auto, auto) {
        ThePeiMachine().handedOff_ = true;
        ThePeiMachine().atHandOff_();
        return EFI_SUCCESS;
    }};

    std::vector ppis = {DescribePpi(kLoader), DescribePpi(kRouter), DescribePpi(kPoisoner)};
    // An empty function means no loader; the default argument is a function that does nothing, so
    // it does give one.
    if (atHandOff_)
        ppis.push_back(DescribePpi(kDxeIpl));
    return ppis;
}

bool PeiMachine::Boot(const Blob& bootVolume, std::function<void()> atHandOff)
{
    atHandOff_ = std::move(atHandOff);
    // PPIs that the test added beforehand stay ahead of the machine's own.
    std::ranges::copy(OwnPpis(), std::back_inserter(SecPpis));

    // As a real SEC does, it leaves its list at the top of the stack.
    const std::span list(
        reinterpret_cast<EFI_PEI_PPI_DESCRIPTOR*>(TemporaryRam.data() + kTemporarySize) -
            SecPpis.size(),
        SecPpis.size());
    std::ranges::copy(SecPpis, list.begin());
    // The foundation stops at the first descriptor with this flag, so only the last may keep it.
    // The list is never empty, as OwnPpis gives at least three.
    for (EFI_PEI_PPI_DESCRIPTOR& descriptor : list.first(list.size() - 1))
        descriptor.Flags &= ~size_t{EFI_PEI_PPI_DESCRIPTOR_TERMINATE_LIST};

    const EFI_SEC_PEI_HAND_OFF handOff = {
        .DataSize = sizeof(handOff),
        .BootFirmwareVolumeBase = bootVolume.data(),
        .BootFirmwareVolumeSize = bootVolume.size(),
        .TemporaryRamBase = TemporaryRam.data(),
        .TemporaryRamSize = kTemporarySize,
        .PeiTemporaryRamBase = &TemporaryRam[kHoleSize],
        .PeiTemporaryRamSize = kHeapSize,
        .StackBase = &TemporaryRam[kHoleSize + kHeapSize],
        .StackSize = kStackSize,
    };
    // setjmp gives 0 at first, and the foundation runs. Halt jumps back here with 1, which skips
    // the call and goes on to the result.
    if (setjmp(halted_) == 0)
        PeiFoundationEntry(&handOff, reinterpret_cast<EFI_PEI_DESCRIPTOR*>(list.data()));
    return handedOff_;
}

uint32_t PeiMachine::ReadPort(uint16_t port, size_t size)
{
    // The keys are addresses as written to 0xCF8: 0x8000F840 is bus 0, device 31, function 0,
    // register 0x40. Bit 0 of the base marks it as I/O space.
    static const std::map<uint32_t, uint32_t> kConfiguration = {
        {0x80000000, 0x29C08086}, // the host bridge's id
        {0x8000F840, kPmBase | 1},
        {0x8000F844, 0x80}, // the base is enabled
    };
    // The timer has 24 bits and wraps about every 4.7 seconds. `ticks_` keeps the full count, so
    // Seconds does not wrap.
    if (port == kPmBase + 8)
        return (ticks_ += kTicksPerSecond / 1000) & 0xFFFFFF;
    // The low bits of the port choose the byte: for the host bridge's id, 0xCFE gives 0x29C0. A
    // register not in the table throws.
    if ((port & ~3) == 0xCFC)
        return kConfiguration.at(configAddress_) >> 8 * (port & 3);
    return Hardware::ReadPort(port, size);
}

void PeiMachine::WritePort(uint16_t port, size_t size, uint32_t value)
{
    if (port == 0xCF8)
        configAddress_ = value;
    Hardware::WritePort(port, size, value);
}

void PeiMachine::Halt()
{
    // The jump is valid only while Boot is running, since its frame holds the target.
    std::longjmp(halted_, 1);
}
