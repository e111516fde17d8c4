#include "shell/core/memory_file.h"

#include "shell/core/file_object.h"

namespace shell {
namespace {

struct MEMORY_FILE {
    EFI_FILE_PROTOCOL Protocol;
    Array<uint8_t> Contents;
    size_t Position;
    size_t FileSize; // a mark does not count until something follows it
    bool Unicode;

    EFI_STATUS Close()
    {
        const PoolPtr<MEMORY_FILE> self(this);
        return EFI_SUCCESS;
    }

    EFI_STATUS Read(size_t* size, void* buffer)
    {
        const Bytes rest = Contents.Span().first(FileSize).subspan(std::min(Position, FileSize));
        *size = CopyBytes(MutableBytesAt(buffer, *size), rest);
        Position += *size;
        return EFI_SUCCESS;
    }

    EFI_STATUS Write(size_t* size, const void* data)
    {
        if (Unicode)
            return Store(BytesAt(data, *size));
        const NarrowString text = TRY(Allocated(Narrow(WrittenText(*size, data))));
        return Store(BytesOf(text));
    }

    EFI_STATUS Store(Bytes data)
    {
        TRY(Allocated(Contents.Reserve(Position + data.size())));
        Contents.Truncate(Position);
        TRY(Allocated(Contents.AppendAll(data)));
        FileSize = Position = Contents.Size();
        return EFI_SUCCESS;
    }

    EFI_STATUS GetPosition(uint64_t* position) const
    {
        *position = Position;
        return EFI_SUCCESS;
    }

    EFI_STATUS SetPosition(uint64_t position)
    {
        TRY(Require(position <= FileSize, EFI_INVALID_PARAMETER));
        Position = position;
        return EFI_SUCCESS;
    }

    EFI_STATUS GetInfo(const EFI_GUID* type, size_t* size, void* buffer) const
    {
        constexpr size_t kInfoSize =
            sizeof(EFI_FILE_INFO) + sizeof(uint64_t); // an empty name, padded
        TRY(Require(*type == gFileInfoGuid, EFI_UNSUPPORTED));
        if (*size < kInfoSize) {
            *size = kInfoSize;
            return EFI_BUFFER_TOO_SMALL;
        }
        TRY(Require(buffer != nullptr, EFI_INVALID_PARAMETER));
        auto* info = static_cast<EFI_FILE_INFO*>(ClearBytes(buffer, kInfoSize));
        info->Size = kInfoSize;
        info->FileSize = info->PhysicalSize = FileSize;
        return EFI_SUCCESS;
    }
};

} // namespace

Result<ShellFile> CreateMemoryFile(bool unicode)
{
    constexpr auto kSelf = &MEMORY_FILE::Protocol;
    PoolPtr<MEMORY_FILE> file = TRY(Allocated(PoolNew<MEMORY_FILE>()));
    file->Protocol =
        StreamFile(Forward<kSelf, &MEMORY_FILE::Read>, Forward<kSelf, &MEMORY_FILE::Write>);
    file->Protocol.Close = Forward<kSelf, &MEMORY_FILE::Close>;
    file->Protocol.GetPosition = Forward<kSelf, &MEMORY_FILE::GetPosition>;
    file->Protocol.SetPosition = Forward<kSelf, &MEMORY_FILE::SetPosition>;
    file->Protocol.GetInfo = Forward<kSelf, &MEMORY_FILE::GetInfo>;
    file->Unicode = unicode;
    if (unicode) {
        TRY(file->Store(BytesOf(kByteOrderMark)));
        file->FileSize = 0;
    }
    return ShellFile(&file.release()->Protocol);
}

} // namespace shell
