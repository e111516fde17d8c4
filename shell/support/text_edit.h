// Rewriting the text of command lines and file names.
#pragma once

#include "base/pool_string.h"

namespace shell {

struct REPLACEMENT_RULES {
    bool SkipEscaped = false;  // a match right behind a '^' stays
    bool QuoteIfBlank = false; // a replacement that holds a blank goes in double quotes
};

// `source` with every `search` replaced. Case matters, and a replacement is not searched again.
WideString CopyWithReplacement(WideView source, WideView search, WideView replacement,
                               REPLACEMENT_RULES rules = {});

// Without any of its double quotes.
WideString UnquotedCopy(WideView text);

} // namespace shell
