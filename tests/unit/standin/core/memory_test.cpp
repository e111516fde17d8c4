#include <gtest/gtest.h>
#include <map>
#include <random>

#include "base/byte_reader.h"
#include "standin/core/pool.h"
#include "tests/support/firmware/firmware.h"

namespace {

class CoreMemory : public testing::Test, public Firmware {
protected:
    static std::vector<EFI_MEMORY_DESCRIPTOR> Map()
    {
        size_t stride = 0;
        const auto bytes = *FetchIntoPool([&](size_t* size, uint8_t* buffer) {
            return gBootServices->GetMemoryMap(
                size, reinterpret_cast<EFI_MEMORY_DESCRIPTOR*>(buffer), nullptr, &stride, nullptr);
        });
        std::vector<EFI_MEMORY_DESCRIPTOR> map;
        for (size_t offset = 0; offset < bytes.Size(); offset += stride)
            map.push_back(*ReadAt<EFI_MEMORY_DESCRIPTOR>(bytes.Span(), offset));
        return map;
    }

    // The type of the one descriptor that holds all the bytes.
    static std::optional<EFI_MEMORY_TYPE> TypeOf(Bytes bytes)
    {
        for (const EFI_MEMORY_DESCRIPTOR& entry : Map()) {
            if (FitsWithin(AddressOf(bytes.data()) - entry.PhysicalStart, bytes.size(),
                           entry.NumberOfPages * EFI_PAGE_SIZE))
                return entry.Type;
        }
        return std::nullopt;
    }

    std::mt19937 Random{1};
};

TEST_F(CoreMemory, RandomPagesAreDisjointAndTyped)
{
    constexpr EFI_MEMORY_TYPE kTypes[] = {EfiLoaderData, EfiACPIMemoryNVS,
                                          EFI_MEMORY_TYPE{0x80000001}};
    const size_t descriptors = Map().size();
    std::map<uint8_t*, Pages> held;
    for (int step = 0; step < 2000; step++) {
        if (held.size() > Random() % 200) {
            held.erase(std::next(held.begin(), Random() % held.size()));
            continue;
        }
        const EFI_MEMORY_TYPE type = kTypes[Random() % std::size(kTypes)];
        Pages pages = Pages::Allocate(1 + Random() % 9, type);
        ASSERT_EQ(TypeOf(pages.Span()), type);
        for (const auto& [address, other] : held)
            ASSERT_FALSE(RangesOverlap(pages.Span(), other.Span()));
        held[pages.Data()] = std::move(pages);
    }
    held.clear();
    EXPECT_EQ(Map().size(), descriptors);
}

TEST_F(CoreMemory, PagesObeyTheirAddressAndAreFreedOnce)
{
    // Code comes from the top, so the highest page below the limit is the one given.
    const auto allocate = [](EFI_ALLOCATE_TYPE how, uint64_t address,
                             size_t pages) -> Result<uint64_t> {
        TRY(gBootServices->AllocatePages(how, EfiLoaderCode, pages, &address));
        return address;
    };
    constexpr uint64_t kLimit = 400 * kMiB;
    constexpr uint64_t kLastPage = kLimit - EFI_PAGE_SIZE;
    EXPECT_EQ(*allocate(AllocateMaxAddress, kLimit - 1, 1), kLastPage);
    EXPECT_EQ(allocate(AllocateAddress, kLastPage - EFI_PAGE_SIZE, 2).Status(), EFI_NOT_FOUND);
    EXPECT_EQ(gBootServices->FreePages(kLastPage, 2), EFI_NOT_FOUND);
    EXPECT_EQ(gBootServices->FreePages(kLastPage, 1), EFI_SUCCESS);
    EXPECT_EQ(gBootServices->FreePages(kLastPage, 1), EFI_NOT_FOUND);
    EXPECT_EQ(*allocate(AllocateAddress, kLastPage, 2), kLastPage);

    constexpr size_t kWrapsToOnePage = (size_t{1} << 52) + 1;
    for (EFI_ALLOCATE_TYPE how : {AllocateAnyPages, AllocateMaxAddress, AllocateAddress})
        EXPECT_FALSE(allocate(how, 2 * kLimit - 100 * kMiB, kWrapsToOnePage));
}

// Pages that held code never hold data, even after they were freed, and neither kind splits the
// free memory between them.
TEST_F(CoreMemory, CodeAndDataKeepToTheirEndsOfFreeMemory)
{
    constexpr EFI_MEMORY_TYPE kCode[] = {EfiLoaderCode, EfiBootServicesCode,
                                         EfiRuntimeServicesCode};
    constexpr EFI_MEMORY_TYPE kData[] = {EfiLoaderData, EfiBootServicesData, EfiACPIReclaimMemory,
                                         EfiReservedMemoryType};
    std::vector<Pages> code;
    std::vector<Pages> data;
    for (int step = 0; step < 40; step++) {
        code.push_back(Pages::Allocate(1 + Random() % 9, kCode[Random() % std::size(kCode)]));
        data.push_back(Pages::Allocate(1 + Random() % 9, kData[Random() % std::size(kData)]));
    }
    std::vector<Bytes> codeWas;
    for (auto freed = code.begin() + 10; freed != code.begin() + 20; freed++)
        codeWas.push_back(freed->Span());
    code.erase(code.begin() + 10, code.begin() + 20);
    for (int step = 0; step < 40; step++)
        data.push_back(Pages::Allocate(1 + Random() % 9, kData[Random() % std::size(kData)]));

    std::vector<EFI_MEMORY_DESCRIPTOR> map = Map();
    const auto largest = std::ranges::max(map, {}, [](const EFI_MEMORY_DESCRIPTOR& entry) {
        return entry.Type == EfiConventionalMemory ? entry.NumberOfPages : 0;
    });
    const uint64_t freeEnd = largest.PhysicalStart + largest.NumberOfPages * EFI_PAGE_SIZE;
    for (const Pages& pages : code)
        EXPECT_GE(AddressOf(pages.Data()), freeEnd);
    for (const Pages& pages : data) {
        EXPECT_LT(AddressOf(pages.Data()), largest.PhysicalStart);
        for (Bytes was : codeWas)
            ASSERT_FALSE(RangesOverlap(pages.Span(), was));
    }
}

// Only the types that outlast the boot use the core's own pool on this board.
TEST_F(CoreMemory, PoolBlocksKeepTheirBytesAndLieInOneDescriptor)
{
    std::vector<PoolArray<uint8_t>> blocks(100);
    for (int step = 0; step < 2000; step++) {
        const uint8_t index = Random() % blocks.size();
        PoolArray<uint8_t>& block = blocks[index];
        ASSERT_EQ(std::count(block.begin(), block.end(), index),
                  static_cast<ptrdiff_t>(block.Size()));
        const size_t size = Random() % (size_t{2} << Random() % 15);
        block =
            block.Adopt(static_cast<uint8_t*>(PoolAllocOfType(EfiReservedMemoryType, size)), size);
        ASSERT_EQ(TypeOf(block.Span()), EfiReservedMemoryType);
        FillBytes(block.Data(), size, index);
    }
    for (size_t size : {SIZE_MAX, SIZE_MAX - 15, SIZE_MAX - EFI_PAGE_SIZE})
        EXPECT_EQ(standin::core::AllocateFromPages(EfiReservedMemoryType, size), nullptr);
}

} // namespace
