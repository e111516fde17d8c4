#include "shell/commands/standard/level2/sfo_record.h"

namespace shell::level2 {
namespace {

constexpr WideView kFieldStart = u",\"";

WideString RemoveCaretEscapes(WideView text)
{
    WideString plain;
    for (; !text.empty(); text.remove_prefix(1)) {
        if (text.starts_with(u"^^") || text.starts_with(u"^\""))
            text.remove_prefix(1);
        plain.Append(text.front());
    }
    return plain;
}

} // namespace

Result<WideString> ColumnOfRecord(WideView record, uint64_t column)
{
    TRY(Require(column > 0, EFI_NOT_FOUND));
    for (; column > 1; column--) {
        const size_t next = record.find(kFieldStart);
        if (next == WideView::npos)
            return column == 2 ? EFI_END_OF_FILE : EFI_NOT_FOUND;
        record.remove_prefix(next + kFieldStart.size());
    }
    WideView value = record.substr(0, record.find(kFieldStart));
    value.remove_suffix(value.ends_with(u'"') ? 1 : 0);
    return Allocated(RemoveCaretEscapes(value));
}

} // namespace shell::level2
