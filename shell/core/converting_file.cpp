#include "shell/core/converting_file.h"

#include "shell/core/file_object.h"

namespace shell {
namespace {

struct CONVERTING_FILE {
    EFI_FILE_PROTOCOL Protocol;
    ShellFile Inner;
    bool MarkWasGiven; // since the position was last set

    EFI_STATUS Close() { return PoolPtr<CONVERTING_FILE>(this)->Inner.Close(); }
    EFI_STATUS Delete() { return PoolPtr<CONVERTING_FILE>(this)->Inner.Delete(); }

    EFI_STATUS SetPosition(uint64_t position)
    {
        MarkWasGiven = false;
        return LibSetFilePosition(Inner, position);
    }

    EFI_STATUS Read(size_t* size, void* buffer)
    {
        const std::span text(static_cast<char16_t*>(buffer),
                             std::exchange(*size, 0) / sizeof(char16_t));
        if (text.empty())
            return EFI_SUCCESS;
        const uint64_t position = TRY(LibGetFilePosition(Inner));
        size_t length = 0;
        if (position == 0 && !MarkWasGiven)
            text[length++] = kByteOrderMark;

        const auto room = TRY(Allocated(PoolArray<uint8_t>::AllocateUncleared(text.size())));
        const Bytes ascii = TRY(LibReadFile(Inner, room.Span().subspan(length)));
        std::copy(ascii.begin(), ascii.end(), text.begin() + length);
        MarkWasGiven = true;
        *size = (length + ascii.size()) * sizeof(char16_t);
        return EFI_SUCCESS;
    }

    EFI_STATUS Write(size_t* size, const void* data) const
    {
        const NarrowString text = TRY(Allocated(Narrow(WrittenText(*size, data))));
        return LibWriteFile(Inner, BytesOf(text));
    }
};

} // namespace

Result<ShellFile> CreateConvertingFile(ShellFile inner)
{
    constexpr auto kSelf = &CONVERTING_FILE::Protocol;
    constexpr auto kInner = &CONVERTING_FILE::Inner;
    PoolPtr<CONVERTING_FILE> file = TRY(Allocated(PoolNew<CONVERTING_FILE>()));
    file->Inner = std::move(inner);
    file->Protocol = {
        .Revision = EFI_FILE_PROTOCOL_REVISION,
        .Open = PassOn<kSelf, kInner, &EFI_FILE_PROTOCOL::Open>,
        .Close = Forward<kSelf, &CONVERTING_FILE::Close>,
        .Delete = Forward<kSelf, &CONVERTING_FILE::Delete>,
        .Read = Forward<kSelf, &CONVERTING_FILE::Read>,
        .Write = Forward<kSelf, &CONVERTING_FILE::Write>,
        .GetPosition = PassOn<kSelf, kInner, &EFI_FILE_PROTOCOL::GetPosition>,
        .SetPosition = Forward<kSelf, &CONVERTING_FILE::SetPosition>,
        .GetInfo = PassOn<kSelf, kInner, &EFI_FILE_PROTOCOL::GetInfo>,
        .SetInfo = PassOn<kSelf, kInner, &EFI_FILE_PROTOCOL::SetInfo>,
        .Flush = PassOn<kSelf, kInner, &EFI_FILE_PROTOCOL::Flush>,
    };
    return ShellFile(&file.release()->Protocol);
}

} // namespace shell
