#include "shell/core/watched_file.h"

#include "shell/core/file_object.h"

namespace shell {
namespace {

struct WATCHED_FILE {
    EFI_FILE_PROTOCOL Protocol;
    ShellFile Inner;
    EFI_STATUS* Failure;

    EFI_STATUS Noted(EFI_STATUS status) const
    {
        if (IsError(status) && !IsError(*Failure))
            *Failure = status;
        return status;
    }

    EFI_STATUS Close()
    {
        const PoolPtr<WATCHED_FILE> self(this);
        return Noted(Inner.Close());
    }

    EFI_STATUS Delete()
    {
        const PoolPtr<WATCHED_FILE> self(this);
        return Inner.Delete();
    }

    // A write that reports success but took less is as short as LibWriteFile would find it.
    EFI_STATUS Write(size_t* size, const void* data) const
    {
        EFI_FILE_PROTOCOL* inner = ShellHandleAsFileProtocol(Inner);
        const size_t wanted = size ? *size : 0;
        const EFI_STATUS status = Noted(inner->Write(inner, size, data));
        if (!IsError(status) && size && *size < wanted)
            Noted(EFI_DEVICE_ERROR);
        return status;
    }

    EFI_STATUS Flush() const
    {
        EFI_FILE_PROTOCOL* inner = ShellHandleAsFileProtocol(Inner);
        return Noted(inner->Flush(inner));
    }
};

} // namespace

Result<ShellFile> CreateWatchedFile(ShellFile inner, EFI_STATUS& failure)
{
    constexpr auto kSelf = &WATCHED_FILE::Protocol;
    constexpr auto kInner = &WATCHED_FILE::Inner;
    PoolPtr<WATCHED_FILE> file = TRY(Allocated(PoolNew<WATCHED_FILE>()));
    file->Inner = std::move(inner);
    file->Failure = &failure;
    file->Protocol = {
        .Revision = EFI_FILE_PROTOCOL_REVISION,
        .Open = PassOn<kSelf, kInner, &EFI_FILE_PROTOCOL::Open>,
        .Close = Forward<kSelf, &WATCHED_FILE::Close>,
        .Delete = Forward<kSelf, &WATCHED_FILE::Delete>,
        .Read = PassOn<kSelf, kInner, &EFI_FILE_PROTOCOL::Read>,
        .Write = Forward<kSelf, &WATCHED_FILE::Write>,
        .GetPosition = PassOn<kSelf, kInner, &EFI_FILE_PROTOCOL::GetPosition>,
        .SetPosition = PassOn<kSelf, kInner, &EFI_FILE_PROTOCOL::SetPosition>,
        .GetInfo = PassOn<kSelf, kInner, &EFI_FILE_PROTOCOL::GetInfo>,
        .SetInfo = PassOn<kSelf, kInner, &EFI_FILE_PROTOCOL::SetInfo>,
        .Flush = Forward<kSelf, &WATCHED_FILE::Flush>,
    };
    return ShellFile(&file.release()->Protocol);
}

} // namespace shell
