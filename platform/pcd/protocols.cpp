#include "platform/pcd/protocols.h"

namespace pcd {

constinit PoolPtr<Store> gStore;

namespace {

template <typename T>
T GetEx(const EFI_GUID* space, size_t token)
{
    if constexpr (std::is_pointer_v<T>)
        return gStore->GetPointer({space, token});
    else if constexpr (std::is_same_v<T, bool>)
        return GetEx<uint8_t>(space, token) != 0;
    else
        return static_cast<T>(gStore->GetNumber({space, token}));
}

size_t GetSizeEx(const EFI_GUID* space, size_t token)
{
    return gStore->GetSize({space, token});
}

template <typename T>
EFI_STATUS SetEx(const EFI_GUID* space, size_t token, T value)
{
    size_t size = sizeof(value);
    return gStore->StorePcdValue({space, token}, VALUE_FORM::Fixed, &value, size);
}

EFI_STATUS SetPtrEx(const EFI_GUID* space, size_t token, size_t* size, const void* buffer)
{
    TRY(Require(size, EFI_INVALID_PARAMETER));
    return gStore->StorePcdValue({space, token}, VALUE_FORM::Buffer, buffer, *size);
}

EFI_STATUS GetInfoEx(const EFI_GUID* space, size_t token, EFI_PCD_INFO* info)
{
    TRY(Require(info, EFI_INVALID_PARAMETER));
    *info = TRY(gStore->Tokens().GetInfo(space, token));
    return EFI_SUCCESS;
}

// The by-number form of a member that takes a token space.
template <auto Member, typename RESULT, typename... ARGUMENTS>
RESULT Plain(ARGUMENTS... arguments)
{
    return Member(nullptr, arguments...);
}

EFI_STATUS CallbackOnSet(const EFI_GUID* space, size_t token, PCD_CALLBACK callback)
{
    return gStore->CallbackOnSet({space, token}, callback);
}

EFI_STATUS CancelCallback(const EFI_GUID* space, size_t token, PCD_CALLBACK callback)
{
    return gStore->CancelCallback({space, token}, callback);
}

EFI_STATUS GetNextToken(const EFI_GUID* space, size_t* token)
{
    return token ? gStore->Tokens().GetNextToken(space, *token) : EFI_INVALID_PARAMETER;
}

EFI_STATUS GetNextTokenSpace(const EFI_GUID** space)
{
    return space ? gStore->Tokens().GetNextTokenSpace(*space) : EFI_INVALID_PARAMETER;
}

void SetSku(size_t id)
{
    gStore->Tokens().SetSku(id);
}

size_t GetSku()
{
    return gStore->Tokens().GetSku();
}

} // namespace

const PCD_TOKEN_PROTOCOL gTokenProtocol = {
    .SetSku = SetSku,
    .Get8 = Plain<GetEx<uint8_t>>,
    .Get16 = Plain<GetEx<uint16_t>>,
    .Get32 = Plain<GetEx<uint32_t>>,
    .Get64 = Plain<GetEx<uint64_t>>,
    .GetPtr = Plain<GetEx<void*>>,
    .GetBool = Plain<GetEx<bool>>,
    .GetSize = Plain<GetSizeEx>,
    .Get8Ex = GetEx,
    .Get16Ex = GetEx,
    .Get32Ex = GetEx,
    .Get64Ex = GetEx,
    .GetPtrEx = GetEx,
    .GetBoolEx = GetEx,
    .GetSizeEx = GetSizeEx,
    .Set8 = Plain<SetEx<uint8_t>>,
    .Set16 = Plain<SetEx<uint16_t>>,
    .Set32 = Plain<SetEx<uint32_t>>,
    .Set64 = Plain<SetEx<uint64_t>>,
    .SetPtr = Plain<SetPtrEx>,
    .SetBool = Plain<SetEx<bool>>,
    .Set8Ex = SetEx,
    .Set16Ex = SetEx,
    .Set32Ex = SetEx,
    .Set64Ex = SetEx,
    .SetPtrEx = SetPtrEx,
    .SetBoolEx = SetEx,
    .CallbackOnSet = CallbackOnSet,
    .CancelCallback = CancelCallback,
    .GetNextToken = GetNextToken,
    .GetNextTokenSpace = GetNextTokenSpace,
};

const EFI_PCD_PROTOCOL gPiProtocol = {
    .SetSku = SetSku,
    .Get8 = GetEx,
    .Get16 = GetEx,
    .Get32 = GetEx,
    .Get64 = GetEx,
    .GetPtr = GetEx,
    .GetBool = GetEx,
    .GetSize = GetSizeEx,
    .Set8 = SetEx,
    .Set16 = SetEx,
    .Set32 = SetEx,
    .Set64 = SetEx,
    .SetPtr = SetPtrEx,
    .SetBool = SetEx,
    .CallbackOnSet = CallbackOnSet,
    .CancelCallback = CancelCallback,
    .GetNextToken = GetNextToken,
    .GetNextTokenSpace = GetNextTokenSpace,
};

const PCD_TOKEN_INFO_PROTOCOL gTokenInfoProtocol = {Plain<GetInfoEx>, GetInfoEx, GetSku};
const EFI_GET_PCD_INFO_PROTOCOL gPiInfoProtocol = {GetInfoEx, GetSku};

} // namespace pcd
