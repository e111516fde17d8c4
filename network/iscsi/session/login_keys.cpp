/*
 * Splits the text of a login into pairs and hands them out by key. A pair is removed when taken,
 * so a caller can tell whether any were left over.
 */
#include "network/iscsi/session/login_keys.h"

#include "network/iscsi/session/pdu.h"

namespace iscsi {

Result<KeyValueList> KeyValueList::Parse(Bytes text)
{
    KeyValueList list;
    for (NarrowView rest(reinterpret_cast<const char*>(text.data()), text.size()); !rest.empty();) {
        TRY(Expect(rest.find('=') != NarrowView::npos));
        const NarrowView key = TakeField(rest, '=');
        TRY(Allocated(list.pairs_.Append({key, TakeField(rest, '\0')})));
    }
    return list;
}

std::optional<NarrowView> KeyValueList::TakeKeyValue(NarrowView key)
{
    for (size_t index = 0; index < pairs_.Size(); index++) {
        // The pair is copied, since Remove would spoil a reference to it.
        if (const PAIR pair = pairs_[index]; pair.Key == key) {
            pairs_.Remove(index);
            return pair.Value;
        }
    }
    return std::nullopt;
}

} // namespace iscsi
