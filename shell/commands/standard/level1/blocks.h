// The block structure of the running script: finding a keyword's partner line, and going there.
#pragma once

#include "base/result.h"
#include "shell/core/script_stack.h"
#include "shell/support/print.h"

namespace shell::level1 {

// Outside a script it complains, with `keyword` for the command's name.
Result<SCRIPT_FILE_RECORD*> RequireScript(const char16_t* keyword);

inline bool IsKeyword(WideView word, WideView keyword)
{
    return WideCompareUpper(word, keyword) == 0;
}

enum class DIRECTION { Down, Up };

// The tags are first words of lines, named as the walk meets them: upwards, "endif" opens a block.
struct BLOCK_SEARCH {
    DIRECTION Direction;
    WideView OpenTag;
    WideView CloseTag;
    std::optional<WideView> Divider = std::nullopt; // ends the search too, but closes no block
};

// The line that ends the block which the current line is in. Null when there is none.
SCRIPT_LINE_RECORD* FindPartnerLine(const SCRIPT_FILE_RECORD& script, const BLOCK_SEARCH& search);

// Looks below the current line and then from the top, but never into a loop that begins on the way.
SCRIPT_LINE_RECORD* FindLabelLine(const SCRIPT_FILE_RECORD& script, const WideString& label);

// Says that the current line's `keyword` lacks its `partner`, and gives `status`.
EFI_STATUS NoPartner(const SCRIPT_FILE_RECORD& script, WideView partner, WideView keyword,
                     EFI_STATUS status = EFI_DEVICE_ERROR);

// Prints a message that does not begin with the command's name.
EFI_STATUS Reject(STRING_REF message, const auto&... arguments)
{
    Print(message, arguments...);
    return EFI_INVALID_PARAMETER;
}

} // namespace shell::level1
