/*
 * Fills the firmware tables with small functions that serve from one FakeFirmware object, then
 * starts the boot library on them. Pool and page requests meet in Allocate, which counts live
 * blocks and injects failures, and both kinds of release end in FreePool. Variables are served
 * from the object's map once OfferVariables has been called.
 */
#include "tests/support/fake_firmware.h"

#include <cstdlib>

#include "base/arithmetic.h"
#include "base/memory.h"

// The table entries are plain function pointers and cannot capture an object, so they find it
// here. The object constructed last is the one that serves.
static FakeFirmware* gFirmware;

FakeFirmware::FakeFirmware()
{
    gFirmware = this;
    BootServices.RaiseTPL = [](EFI_TPL tpl) { return std::exchange(gFirmware->Tpl, tpl); };
    BootServices.RestoreTPL = [](EFI_TPL tpl) { gFirmware->Tpl = tpl; };
    BootServices.AllocatePool = [](EFI_MEMORY_TYPE, size_t size, void** buffer) {
        return gFirmware->Allocate(size, sizeof(uint64_t), buffer);
    };
    BootServices.FreePool = [](void* buffer) {
        // Freeing null is allowed and leaves the count alone.
        gFirmware->LiveAllocations -= buffer != nullptr;
        std::free(buffer);
        return EFI_SUCCESS;
    };
    BootServices.AllocatePages = [](EFI_ALLOCATE_TYPE, EFI_MEMORY_TYPE, size_t pages,
                                    uint64_t* address) {
        return gFirmware->Allocate(pages * EFI_PAGE_SIZE, EFI_PAGE_SIZE,
                                   reinterpret_cast<void**>(address));
    };
    // Pages come from the same allocator as pool, so one release serves both and the page count is
    // not needed.
    BootServices.FreePages = [](uint64_t address, size_t) {
        return gBootServices->FreePool(PointerTo(address));
    };
    BootServices.LocateProtocol = [](const EFI_GUID*, void*, void**) { return EFI_NOT_FOUND; };

    SystemTable.Hdr.Revision = EFI_2_70_SYSTEM_TABLE_REVISION;
    SystemTable.BootServices = &BootServices;
    SystemTable.RuntimeServices = &RuntimeServices;
    BootTablesLibStartup(this, &SystemTable);
}

void FakeFirmware::OfferVariables()
{
    RuntimeServices.GetVariable = [](const char16_t* name, const EFI_GUID*, uint32_t* attributes,
                                     size_t* size, void* data) {
        const auto found = gFirmware->Variables.find(name);
        TRY(Require(found != gFirmware->Variables.end(), EFI_NOT_FOUND));
        const std::vector<uint8_t>& stored = found->second.Data;
        // The stored size is reported even when the buffer is too small, so a caller can ask with
        // size 0, allocate, and ask again.
        TRY(Require(std::exchange(*size, stored.size()) >= stored.size(), EFI_BUFFER_TOO_SMALL));
        MoveBytes(data, stored.data(), stored.size());
        if (attributes)
            *attributes = found->second.Attributes;
        return EFI_SUCCESS;
    };
    RuntimeServices.SetVariable = [](const char16_t* name, const EFI_GUID*, uint32_t attributes,
                                     size_t size, const void* data) {
        // An error set by the test returns here, before the map is touched.
        TRY(gFirmware->WriteStatus);
        const Bytes bytes = BytesAt(data, size);
        gFirmware->Variables[name] = {attributes, {bytes.begin(), bytes.end()}};
        return EFI_SUCCESS;
    };
}

EFI_STATUS FakeFirmware::Allocate(size_t size, size_t alignment, void** buffer)
{
    // With a count of 2, three calls see 2, 1 and 0, and the third is refused. The counter then
    // wraps to SIZE_MAX, so later calls succeed again.
    const bool refused = untilFailure_-- == 0;
    // Records deliberate refusals, not requests that are too large, and stays set until a sweep
    // clears it. SweepAllocations ends when a run leaves it false.
    failed_ |= refused;
    if (refused || size > kGiB || posix_memalign(buffer, alignment, size) != 0)
        return EFI_OUT_OF_RESOURCES;
    LiveAllocations++;
    return EFI_SUCCESS;
}
