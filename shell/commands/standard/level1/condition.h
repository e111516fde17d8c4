// One statement of an `if` line: a test such as "exist(x)", or a comparison such as "a gt b".
#pragma once

#include "shell/support/arguments.h"

namespace shell::level1 {

struct COMPARISON_RULES {
    bool CaseInsensitive = false;
    bool ForceString = false; // numbers compare as texts too
};

// Says what is wrong with a malformed statement; for an empty one it names `endWord`, which
// follows.
Result<bool> EvaluateCondition(Words statement, const char16_t* endWord, COMPARISON_RULES rules);

// What ConvertNumberText accepts, negated when a '-' stands in front of it.
Result<int64_t> ConvertSignedNumber(WideView text);

} // namespace shell::level1
