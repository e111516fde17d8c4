#include "standin/reset/sec/exceptions.h"

#include "base/byte_reader.h"
#include "base/format.h"
#include "base/image.h"
#include "base/machine.h"
#include "base/pdb_path.h"
#include "standin/reset/descriptors.h"

namespace standin::sec {
namespace {

constexpr uint64_t kMaxImageSize = pei::kPeiVolume.Size;

struct SEC_DATA {
    uint64_t Unused;
    const void* PeiServicesSlot;
    INTERRUPT_GATE Idt[kExceptionCount];
};

// Nothing keeps a list of the PEI images, but each begins on a page with headers that name it.
std::pair<NarrowView, uint64_t> ImageAndOffsetOf(uint64_t address)
{
    const uint64_t lowest = address - std::min(address, kMaxImageSize);
    for (uint64_t base = AlignDown(address, EFI_PAGE_SIZE); base > lowest && base < 4 * kGiB;
         base -= EFI_PAGE_SIZE) {
        NarrowView file = ViewOf(FindImagePdbPath(BytesAt(PointerTo(base), kMaxImageSize)));
        if (!file.empty())
            return {TakeField(file, '.'), address - base};
    }
    return {"unknown", address};
}

} // namespace

void CatchExceptions(const pei::MEMORY_REGION& memory)
{
    auto& data = *PointerTo<SEC_DATA>(memory.Base);
    data.PeiServicesSlot = nullptr;
    for (size_t vector = 0; vector < kExceptionCount; vector++)
        data.Idt[vector] = InterruptGateTo(AddressOf(ExceptionEntries[vector]));
    WriteIdtr({sizeof(data.Idt) - 1, AddressOf(data.Idt)});
}

extern "C" [[noreturn]] void ReportException(uint32_t vector, const INTERRUPT_FRAME& frame)
{
    const auto [image, offset] = ImageAndOffsetOf(frame.Rip);
    char reason[32];
    NarrowFormat(reason, "processor exception %d", vector);
    FatalAt(image, offset, reason);
}

} // namespace standin::sec
