#include "shell/core/variable_file.h"

#include "base/dxe/variable.h"
#include "shell/core/environment.h"
#include "shell/core/file_object.h"

namespace shell {
namespace {

constexpr WideView kLineEnd = u"\r\n";

// Each store rewrites the whole value, so a long one is stored only when it has grown by this part.
constexpr size_t kLongValueLength = 1024;
constexpr size_t kGrowthDivisor = 8;

struct VARIABLE_FILE {
    EFI_FILE_PROTOCOL Protocol;
    WideString Name;
    bool Volatile;
    bool WasWritten;
    WideString Pending; // written, but not yet stored
    size_t StoredLength;

    EFI_STATUS Read(size_t* size, void* buffer)
    {
        TRY(Flush());
        const auto value = TRY(ReadVariableAlloc(Name.CStr(), gShellVariableGuid));
        const size_t room = std::exchange(*size, sizeof(kByteOrderMark) + value.Size());
        TRY(Require(room >= *size, EFI_BUFFER_TOO_SMALL));
        StoreUnaligned<char16_t>(buffer, kByteOrderMark);
        CopyBytes(MutableBytesAt(buffer, room).subspan(sizeof(kByteOrderMark)), value.Span());
        return EFI_SUCCESS;
    }

    EFI_STATUS Write(size_t* size, const void* data)
    {
        TRY(Require(!IsReadOnlyShellVariable(Name), EFI_INVALID_PARAMETER));
        const WideView text = WrittenText(*size, data);
        TRY(Allocated(Pending.Reserve(Pending.Length() + text.size())));
        Pending.Append(text);
        WasWritten = true;
        const bool canWait =
            StoredLength >= kLongValueLength && Pending.Length() < StoredLength / kGrowthDivisor;
        return canWait ? EFI_SUCCESS : Flush();
    }

    EFI_STATUS Flush() { return Pending.IsEmpty() ? EFI_SUCCESS : StoreWithout({}); }

    EFI_STATUS Close()
    {
        const PoolPtr<VARIABLE_FILE> self(this);
        return WasWritten ? StoreWithout(kLineEnd) : EFI_SUCCESS;
    }

    EFI_STATUS Delete()
    {
        const PoolPtr<VARIABLE_FILE> self(this);
        if (IsReadOnlyShellVariable(Name))
            return EFI_WARN_DELETE_FAILURE;
        const EFI_STATUS status = StoreShellVariable(Name.CStr(), {}, Volatile);
        return status == EFI_NOT_FOUND ? EFI_SUCCESS : status;
    }

    // Appends what is pending to the variable, which a command may have changed meanwhile.
    EFI_STATUS StoreWithout(WideView ending)
    {
        WideString value = std::exchange(Pending, {});
        if (const ENVIRONMENT_NODE* node = FindCachedVariable(Name))
            value.Insert(0, node->Value);
        TRY(Allocated(static_cast<bool>(value)));
        if (value.View().ends_with(ending))
            value.Truncate(value.Length() - ending.size());
        TRY(StoreShellVariable(Name.CStr(), value, Volatile));
        StoredLength = value.Length();
        return EFI_SUCCESS;
    }
};

} // namespace

Result<ShellFile> CreateVariableFile(WideView name)
{
    constexpr auto kSelf = &VARIABLE_FILE::Protocol;
    PoolPtr<VARIABLE_FILE> file = TRY(Allocated(PoolNew<VARIABLE_FILE>()));
    file->Name = TRY(Allocated(WideString(name)));
    file->Volatile = TRY(ShellVariableIsVolatile(file->Name.CStr()));
    GetEnv(file->Name.CStr()); // caches a variable that another image has set
    file->Protocol =
        StreamFile(Forward<kSelf, &VARIABLE_FILE::Read>, Forward<kSelf, &VARIABLE_FILE::Write>);
    file->Protocol.Close = Forward<kSelf, &VARIABLE_FILE::Close>;
    file->Protocol.Delete = Forward<kSelf, &VARIABLE_FILE::Delete>;
    file->Protocol.Flush = Forward<kSelf, &VARIABLE_FILE::Flush>;
    return ShellFile(&file.release()->Protocol);
}

EFI_STATUS CheckVariableTakesOutput(WideView name)
{
    const WideString terminated = TRY(Allocated(WideString(name)));
    const bool isVolatile = TRY(ShellVariableIsVolatile(terminated.CStr()));
    return Require(isVolatile && !IsReadOnlyShellVariable(name), EFI_INVALID_PARAMETER);
}

} // namespace shell
