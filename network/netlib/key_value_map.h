// A small map that keeps its order, for the tokens that a protocol has yet to complete.
#pragma once

#include "base/list.h"

// Removed entries are kept for reuse, so steady traffic allocates nothing. The body of a range-for
// may remove the current entry.
template <typename KEY, typename VALUE>
class KEY_VALUE_MAP {
public:
    struct KEY_VALUE_ENTRY {
        LINK_NODE Link;
        KEY Key;
        VALUE Value;
    };

    auto begin() const { return used_.begin(); }
    auto end() const { return used_.end(); }
    bool IsEmpty() const { return used_.IsEmpty(); }

    // These give null when there is no such entry.
    KEY_VALUE_ENTRY* First() const { return used_.First(); }
    KEY_VALUE_ENTRY* Find(const KEY& key) const
    {
        return used_.Find([&key](const KEY_VALUE_ENTRY& entry) { return entry.Key == key; });
    }

    EFI_STATUS Append(KEY key, VALUE value = {})
    {
        PoolPtr<KEY_VALUE_ENTRY> entry =
            spare_.IsEmpty() ? PoolNew<KEY_VALUE_ENTRY>() : spare_.Remove(*spare_.First());
        TRY(Allocated(entry != nullptr));
        entry->Key = std::move(key);
        entry->Value = std::move(value);
        used_.InsertBack(std::move(entry));
        return EFI_SUCCESS;
    }

    std::pair<KEY, VALUE> Remove(KEY_VALUE_ENTRY& entry)
    {
        spare_.InsertFront(used_.Remove(entry));
        return {std::move(entry.Key), std::move(entry.Value)};
    }

private:
    OwningList<&KEY_VALUE_ENTRY::Link> used_;
    OwningList<&KEY_VALUE_ENTRY::Link> spare_;
};
