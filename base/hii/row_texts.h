// The texts of rows that are made again and again. A package list has only 65535 ids and cannot
// give one back, so each new set of rows takes over the ids of the last.
#pragma once

#include "base/hii/strings.h"

class RowTexts {
public:
    // Begins a new set. The ids of the last one will be given out again.
    void Begin(EFI_HII_HANDLE handle)
    {
        if (std::exchange(handle_, handle) != handle)
            ids_.Clear();
        used_ = 0;
    }

    // A missing text gives EFI_OUT_OF_RESOURCES.
    Result<EFI_STRING_ID> Add(const WideString& text)
    {
        TRY(Allocated(text && (used_ < ids_.Size() || ids_.Append(kNewString))));
        const EFI_STRING_ID id =
            TRY(Allocated(StoreHiiString({handle_, ids_[used_]}, text.CStr())));
        ids_[used_++] = id;
        return id;
    }

private:
    EFI_HII_HANDLE handle_ = nullptr;
    Array<EFI_STRING_ID> ids_;
    size_t used_ = 0;
};
