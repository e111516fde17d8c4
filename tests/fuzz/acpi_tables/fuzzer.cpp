// QEMU's firmware configuration files, for the script that lays out and links the ACPI tables.
// The input is a run of files, each a counted name and counted contents. The tables that come
// out must lie in what the script loaded.
#include <map>
#include <vector>

#include "base/byte_reader.h"
#include "standin/board/linux/hardware/hardware.h"
#include "standin/tables/table_loader.h"
#include "tests/support/fake_firmware.h"

using namespace standin::tables;

namespace {

constexpr uint16_t kFirstFileSelector = 0x20;

// The device, with DMA, on the ports where the stand-in looks for it.
class FirmwareConfiguration final : public standin::Hardware {
public:
    void Load(Bytes input)
    {
        files_.clear();
        directory_.assign(sizeof(Be32), 0);
        ByteReader reader(input);
        while (const std::optional<Bytes> name = reader.ReadCounted<uint8_t>()) {
            const Bytes contents = reader.ReadCounted<uint16_t>().value_or(Bytes());
            FW_CFG_FILE entry = {.Size = static_cast<uint32_t>(contents.size()),
                                 .Selector =
                                     static_cast<uint16_t>(kFirstFileSelector + files_.size())};
            CopyBytes(MutableBytesOf(entry.Name),
                      name->first(std::min(name->size(), kFileNameSize - 1)));
            directory_.insert(directory_.end(), BytesOf(entry).begin(), BytesOf(entry).end());
            files_.emplace_back(contents.begin(), contents.end());
        }
        const Be32 count = static_cast<uint32_t>(files_.size());
        CopyBytes(directory_, BytesOf(count));
        selected_ = nullptr;
    }

    uint32_t ReadPort(uint16_t port, size_t size) override
    {
        if (port == kDmaHighPort)
            return Signature("QEMU");
        if (port == kDmaLowPort)
            return Signature(" CFG");
        return Hardware::ReadPort(port, size);
    }

    void WritePort(uint16_t port, size_t size, uint32_t value) override
    {
        if (port == kDmaHighPort)
            high_ = ReverseBytes32(value);
        else if (port == kDmaLowPort)
            Transfer(
                *reinterpret_cast<DMA_REQUEST*>(uint64_t{high_} << 32 | ReverseBytes32(value)));
        else
            Hardware::WritePort(port, size, value);
    }

private:
    // Reads past the end of an item give zeros; writes go nowhere.
    void Transfer(DMA_REQUEST& request)
    {
        const uint32_t control = request.Control;
        if (control & kDmaSelect) {
            const size_t selector = control >> 16;
            const size_t file = selector - kFirstFileSelector;
            selected_ = selector == kDirectorySelector ? &directory_
                        : file < files_.size()         ? &files_[file]
                                                       : nullptr;
            offset_ = 0;
        }
        if (!selected_) {
            request.Control = kDmaError;
            return;
        }
        const MutableBytes buffer = MutableBytesAt(PointerTo(request.Address), request.Length);
        if (control & kDmaRead) {
            ClearBytes(buffer.data(), buffer.size());
            CopyBytes(buffer, Bytes(*selected_).subspan(std::min(offset_, selected_->size())));
        }
        offset_ += buffer.size();
        request.Control = 0;
    }

    std::vector<std::vector<uint8_t>> files_;
    std::vector<uint8_t> directory_;
    std::vector<uint8_t>* selected_ = nullptr;
    size_t offset_ = 0;
    uint32_t high_ = 0;
};

// The pages that the loader keeps.
std::map<EFI_PHYSICAL_ADDRESS, size_t> gKept;
decltype(EFI_BOOT_SERVICES::AllocatePages) gAllocate;
decltype(EFI_BOOT_SERVICES::FreePages) gFree;

EFI_STATUS TrackedAllocate(EFI_ALLOCATE_TYPE type, EFI_MEMORY_TYPE memoryType, size_t pages,
                           EFI_PHYSICAL_ADDRESS* address)
{
    const EFI_STATUS status = gAllocate(type, memoryType, pages, address);
    if (!IsError(status))
        gKept[*address] = pages;
    return status;
}

EFI_STATUS TrackedFree(EFI_PHYSICAL_ADDRESS address, size_t pages)
{
    gKept.erase(address);
    return gFree(address, pages);
}

bool WithinKeptPages(const void* start, size_t size)
{
    const uint64_t address = AddressOf(start);
    for (const auto& [base, pages] : gKept) {
        if (address >= base && FitsWithin(address - base, size, pages * EFI_PAGE_SIZE))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FakeFirmware firmware;
    static FirmwareConfiguration device;
    if (!gAllocate) {
        gAllocate = std::exchange(firmware.BootServices.AllocatePages, TrackedAllocate);
        gFree = std::exchange(firmware.BootServices.FreePages, TrackedFree);
    }

    device.Load({data, size});
    if (const Result<FwCfg> opened = FwCfg::Open()) {
        if (const Result<const ACPI_ROOT_POINTER*> root = LoadQemuTables(*opened)) {
            if (!WithinKeptPages(*root, offsetof(ACPI_ROOT_POINTER, Length)))
                __builtin_trap();
        }
    }
    // What the tables keep for the operating system goes back here.
    for (const auto& [address, pages] : gKept)
        gFree(address, pages);
    gKept.clear();
    return 0;
}
