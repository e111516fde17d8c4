// Reading and writing the settings' values, and the callbacks that run before a write.
#pragma once

#include "base/dxe/tpl.h"
#include "base/list.h"
#include "platform/pcd/catalogue.h"

namespace pcd {

// How a caller names a setting: by its local token, or by a token space and a number in it.
struct TOKEN_NAME {
    const EFI_GUID* Space;
    size_t Number;
};

// A fixed-size write must match the entry's size; a buffer may be shorter than the entry's room.
enum class VALUE_FORM { Fixed, Buffer };

// Works at TPL_NOTIFY and below.
class Store {
public:
    EFI_STATUS Load(DATABASE_SOURCES sources);

    Catalogue& Tokens() { return catalogue_; }

    // 0 for an unknown setting.
    size_t GetSize(TOKEN_NAME name) const;

    // The value where it lies, until the setting is next read or written; null for an unknown one.
    void* GetPointer(TOKEN_NAME name);

    // The value's first eight bytes, or as many as it has.
    uint64_t GetNumber(TOKEN_NAME name);

    // A buffer that is too long gives EFI_INVALID_PARAMETER, and `size` becomes the longest
    // allowed.
    EFI_STATUS StorePcdValue(TOKEN_NAME name, VALUE_FORM form, const void* data, size_t& size);

    EFI_STATUS CallbackOnSet(TOKEN_NAME name, PCD_CALLBACK callback);
    EFI_STATUS CancelCallback(TOKEN_NAME name, PCD_CALLBACK callback);

private:
    struct PCD_CALLBACK_NODE {
        LINK_NODE Link;
        PCD_CALLBACK Callback;
    };

    struct TOKEN_STATE {
        OwningList<&PCD_CALLBACK_NODE::Link> Callbacks;

        // Where a value that lives in a variable is served from, so that its default stays intact.
        PoolArray<uint8_t> LastRead;

        PCD_CALLBACK_NODE* Find(PCD_CALLBACK callback) const;
    };

    size_t LocalToken(TOKEN_NAME name) const;
    TOKEN_STATE* StateOf(TOKEN_NAME name) const;
    MutableBytes FetchPcdValue(TOKEN_NAME name);
    void RunCallbacks(TOKEN_NAME name, Bytes value) const;
    EFI_STATUS Write(const ENTRY& entry, Bytes value);

    Catalogue catalogue_;
    Array<TOKEN_STATE> states_; // from token 1 on
    uint64_t vpdBase_ = 0;
    TPL_GUARD lock_ = {TPL_NOTIFY};
};

} // namespace pcd
