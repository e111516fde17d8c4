#include "standin/tables/table_loader.h"

#include "base/array.h"
#include "base/byte_reader.h"
#include "base/checksum.h"
#include "standin/tables/low_pages.h"

namespace standin::tables {
namespace {

using FILE_NAME = char[kFileNameSize];

struct [[gnu::packed]] ALLOCATE {
    FILE_NAME File;
    uint32_t Alignment;
    uint8_t Zone;
};

// Adds the address of Target to a number in File.
struct [[gnu::packed]] ADD_POINTER {
    FILE_NAME File;
    FILE_NAME Target;
    uint32_t Offset;
    uint8_t Size;
};

struct [[gnu::packed]] ADD_CHECKSUM {
    FILE_NAME File;
    uint32_t Offset;
    uint32_t Start;
    uint32_t Length;
};

// Tells QEMU, by a file of its own, where something in Target has come to lie.
struct [[gnu::packed]] WRITE_POINTER {
    FILE_NAME File;
    FILE_NAME Target;
    uint32_t Offset;
    uint32_t TargetOffset;
    uint8_t Size;
};

struct [[gnu::packed]] COMMAND {
    enum : uint32_t { kAllocate = 1, kAddPointer, kAddChecksum, kWritePointer } Kind;
    union {
        ALLOCATE Allocate;
        ADD_POINTER AddPointer;
        ADD_CHECKSUM AddChecksum;
        WRITE_POINTER WritePointer;
        uint8_t Padding[124];
    };
};
static_assert(sizeof(COMMAND) == 128);

NarrowView NameIn(const FILE_NAME& field)
{
    return ViewOf(field, kFileNameSize);
}

class Loader {
public:
    explicit Loader(const FwCfg& device) : device_(device) {}

    EFI_STATUS Run(const COMMAND& command)
    {
        switch (command.Kind) {
        case COMMAND::kAllocate:
            return Allocate(command.Allocate);
        case COMMAND::kAddPointer:
            return AddPointer(command.AddPointer);
        case COMMAND::kAddChecksum:
            return AddChecksum(command.AddChecksum);
        case COMMAND::kWritePointer:
            return WritePointer(command.WritePointer);
        }
        return EFI_SUCCESS; // padding, or a command that is meant to be passed over
    }

    Result<MutableBytes> Part(NarrowView name, uint64_t offset, uint64_t size) const
    {
        for (const LOADED_FILE& file : files_) {
            if (NameIn(file.Entry.Name) == name)
                return Require(Slice(file.Memory.Span().first(file.Entry.Size), offset, size),
                               EFI_LOAD_ERROR);
        }
        return EFI_LOAD_ERROR;
    }

    void KeepMemory()
    {
        for (LOADED_FILE& file : files_)
            file.Memory.Release();
    }

private:
    struct LOADED_FILE {
        FW_CFG_FILE Entry;
        Pages Memory;
    };

    // The files hold the FACS and devices' buffers too, so the operating system must not reuse
    // them.
    EFI_STATUS Allocate(const ALLOCATE& command)
    {
        TRY(Require(command.Alignment <= EFI_PAGE_SIZE, EFI_UNSUPPORTED));
        const FW_CFG_FILE entry = TRY(device_.Find(NameIn(command.File)));
        Pages memory = TRY(AllocateLowPages(EfiACPIMemoryNVS, entry.Size));
        TRY(FwCfg::Read(entry, memory.Span().first(entry.Size)));
        return Allocated(files_.Append({entry, std::move(memory)}));
    }

    EFI_STATUS AddPointer(const ADD_POINTER& command) const
    {
        const MutableBytes field = TRY(Part(NameIn(command.File), command.Offset, command.Size));
        uint64_t offset = 0;
        CopyBytes(MutableBytesOf(offset), field);
        const MutableBytes target = TRY(Part(NameIn(command.Target), offset, 1));
        CopyBytes(field, BytesOf(AddressOf(target.data())));
        return EFI_SUCCESS;
    }

    EFI_STATUS AddChecksum(const ADD_CHECKSUM& command) const
    {
        const MutableBytes field = TRY(Part(NameIn(command.File), command.Offset, 1));
        const MutableBytes summed = TRY(Part(NameIn(command.File), command.Start, command.Length));
        UpdateChecksum8(field[0], summed);
        return EFI_SUCCESS;
    }

    EFI_STATUS WritePointer(const WRITE_POINTER& command) const
    {
        const FW_CFG_FILE file = TRY(device_.Find(NameIn(command.File)));
        const MutableBytes target = TRY(Part(NameIn(command.Target), command.TargetOffset, 1));
        const uint64_t address = AddressOf(target.data());
        const Bytes field = TRY(Require(Slice(BytesOf(address), 0, command.Size), EFI_LOAD_ERROR));
        return FwCfg::Write(file, command.Offset, field);
    }

    const FwCfg& device_;
    Array<LOADED_FILE> files_;
};

} // namespace

Result<const ACPI_ROOT_POINTER*> LoadQemuTables(const FwCfg& device)
{
    const PoolArray<uint8_t> script = TRY(device.ReadAll("etc/table-loader"));
    Loader loader(device);
    for (const COMMAND& command : ElementsOf<COMMAND>(script.Span()))
        TRY(loader.Run(command));

    const MutableBytes root =
        TRY(loader.Part("etc/acpi/rsdp", 0, offsetof(ACPI_ROOT_POINTER, Length)));
    loader.KeepMemory();
    return reinterpret_cast<const ACPI_ROOT_POINTER*>(root.data());
}

} // namespace standin::tables
