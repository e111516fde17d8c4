#include "shell/support/text_edit.h"

namespace shell {

WideString CopyWithReplacement(WideView source, WideView search, WideView replacement,
                               REPLACEMENT_RULES rules)
{
    const WideView quote =
        rules.QuoteIfBlank && replacement.find(u' ') != WideView::npos ? u"\"" : u"";
    WideString result;
    size_t copied = 0;
    size_t match = search.empty() ? WideView::npos : source.find(search);
    while (match != WideView::npos) {
        if (rules.SkipEscaped && match > 0 && source[match - 1] == u'^') {
            match = source.find(search, match + 1);
            continue;
        }
        result.Append(source.substr(copied, match - copied));
        result.Append(quote).Append(replacement).Append(quote);
        copied = match + search.size();
        match = source.find(search, copied);
    }
    result.Append(source.substr(copied));
    return result;
}

WideString UnquotedCopy(WideView text)
{
    return CopyWithReplacement(text, u"\"", {});
}

} // namespace shell
