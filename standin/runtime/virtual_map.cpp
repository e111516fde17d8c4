#include "standin/runtime/virtual_map.h"

#include "base/checksum.h"
#include "base/dxe/tables.h"
#include "base/pe_loader.h"
#include "base/record.h"
#include "base/scope.h"

namespace standin::runtime {
namespace {

constexpr size_t kOptionalPointer = 0x01;

struct MEMORY_MAP {
    Bytes Descriptors;
    size_t DescriptorSize;
};

constinit EFI_RUNTIME_ARCH_PROTOCOL* gCore = nullptr;
constinit void (*gConvertOwnPointers)() = nullptr;
constinit MEMORY_MAP gMap = {}; // empty outside the move
constinit bool gMoved = false;

std::optional<uint64_t> Translate(uint64_t physical)
{
    size_t offset = 0;
    while (const auto range = ReadAt<EFI_MEMORY_DESCRIPTOR>(gMap.Descriptors, offset)) {
        const uint64_t distance = physical - range->PhysicalStart;
        if ((range->Attribute & EFI_MEMORY_RUNTIME) != 0 &&
            distance / EFI_PAGE_SIZE < range->NumberOfPages)
            return range->VirtualStart + distance;
        offset += gMap.DescriptorSize;
    }
    return std::nullopt;
}

template <typename ENTRY, typename VISIT>
void ForEachEntry(const LINK_NODE& anchor, VISIT visit)
{
    for (const LINK_NODE* node = anchor.Next; node != &anchor; node = node->Next)
        visit(*ContainerOf<&ENTRY::Link>(node));
}

bool MapsEveryImage()
{
    bool mapped = true;
    ForEachEntry<EFI_RUNTIME_IMAGE_ENTRY>(gCore->ImageHead, [&](const auto& image) {
        mapped = mapped && Translate(AddressOf(image.ImageBase));
    });
    return mapped;
}

void NotifyDrivers()
{
    ForEachEntry<EFI_RUNTIME_EVENT_ENTRY>(gCore->EventHead, [](const auto& event) {
        if ((event.Type & EVT_SIGNAL_VIRTUAL_ADDRESS_CHANGE) == EVT_SIGNAL_VIRTUAL_ADDRESS_CHANGE)
            event.NotifyFunction(event.Event, event.NotifyContext);
    });
}

// This image is among them. It runs on because its code uses only relative addresses.
void ReaddressImages()
{
    ForEachEntry<EFI_RUNTIME_IMAGE_ENTRY>(gCore->ImageHead, [](const auto& image) {
        ReaddressRunningImage(MutableBytesAt(image.ImageBase, image.ImageSize),
                              VirtualAddressOf(AddressOf(image.ImageBase)));
    });
}

void ConvertTables()
{
    constexpr size_t kServiceCount =
        (sizeof(EFI_RUNTIME_SERVICES) - sizeof(EFI_TABLE_HEADER)) / sizeof(void*);
    for (void*& service :
         std::span(reinterpret_cast<void**>(&gRuntimeServices->Hdr + 1), kServiceCount))
        ConvertToVirtual(service);
    UpdateTableCrc(gRuntimeServices->Hdr);

    ConvertToVirtual(gSystemTable->FirmwareVendor);
    ConvertToVirtual(gSystemTable->ConfigurationTable);
    ConvertToVirtual(gSystemTable->RuntimeServices);
    UpdateTableCrc(gSystemTable->Hdr);
}

} // namespace

EFI_STATUS ConvertPointer(size_t disposition, void** address)
{
    if (!address || (!*address && (disposition & kOptionalPointer) == 0))
        return EFI_INVALID_PARAMETER;
    if (*address) {
        const uint64_t converted = TRY(Require(Translate(AddressOf(*address)), EFI_NOT_FOUND));
        *address = PointerTo(converted);
    }
    return EFI_SUCCESS;
}

EFI_STATUS SetVirtualAddressMap(size_t mapSize, size_t descriptorSize, uint32_t descriptorVersion,
                                const EFI_MEMORY_DESCRIPTOR* map)
{
    if (gMoved || !gCore->AtRuntime)
        return EFI_UNSUPPORTED;
    if (!map || descriptorVersion != EFI_MEMORY_DESCRIPTOR_VERSION ||
        descriptorSize < sizeof(*map) || descriptorSize > mapSize)
        return EFI_INVALID_PARAMETER;

    const ScopedValue duringTheMove(gMap, {BytesAt(map, mapSize), descriptorSize});
    if (!MapsEveryImage())
        return EFI_NO_MAPPING;
    gMoved = gCore->VirtualMode = true;

    NotifyDrivers();
    gConvertOwnPointers();
    ReaddressImages();
    ConvertTables();
    return EFI_SUCCESS;
}

uint64_t VirtualAddressOf(uint64_t physical)
{
    return physical == 0 ? 0 : Translate(physical).value_or(physical);
}

void PrepareVirtualMap(EFI_RUNTIME_ARCH_PROTOCOL& core, void (*convertOwnPointers)())
{
    gCore = &core;
    gConvertOwnPointers = convertOwnPointers;
}

} // namespace standin::runtime
