#include "standin/support/collation.h"

#include <algorithm>

#include "base/text.h"

namespace standin::support {
namespace {

using SELF = EFI_UNICODE_COLLATION_PROTOCOL;

intptr_t Collate(SELF*, const char16_t* first, const char16_t* second)
{
    while (*first != 0 && Latin1ToUpper(*first) == Latin1ToUpper(*second)) {
        first++;
        second++;
    }
    return Latin1ToUpper(*first) - Latin1ToUpper(*second);
}

// A set lists characters and ranges: "a-cx".
bool IsInSet(char16_t c, WideView set)
{
    while (!set.empty()) {
        const WideView item = set.substr(0, set.size() >= 3 && set[1] == '-' ? 3 : 1);
        if (Latin1ToUpper(c) >= Latin1ToUpper(item.front()) &&
            Latin1ToUpper(c) <= Latin1ToUpper(item.back()))
            return true;
        set.remove_prefix(item.size());
    }
    return false;
}

// Takes the pattern's first element off if it matches. A set that is not closed matches nothing.
bool TakeMatch(char16_t c, WideView& pattern)
{
    if (pattern.empty())
        return false;
    const bool isSet = pattern[0] == '[';
    const size_t last = isSet ? pattern.find(']') : 0;
    const bool matches = isSet ? last != WideView::npos && IsInSet(c, pattern.substr(1, last - 1))
                               : pattern[0] == '?' || Latin1ToUpper(pattern[0]) == Latin1ToUpper(c);
    pattern.remove_prefix(matches ? last + 1 : 0);
    return matches;
}

// Only the latest star ever needs to take more, so no pattern makes this slow.
bool Match(SELF*, const char16_t* text, const char16_t* wholePattern)
{
    WideView pattern = wholePattern;
    WideView afterStar;
    const char16_t* starEnd = nullptr;
    while (*text != 0) {
        if (pattern.starts_with('*')) {
            pattern = afterStar = pattern.substr(1);
            starEnd = text;
        } else if (TakeMatch(*text, pattern)) {
            text++;
        } else if (starEnd) {
            pattern = afterStar;
            text = ++starEnd;
        } else {
            return false;
        }
    }
    return pattern.find_first_not_of('*') == WideView::npos;
}

template <char16_t (*Convert)(char16_t)>
void ChangeCase(SELF*, char16_t* text)
{
    std::transform(text, text + WideLength(text), text, Convert);
}

void FatToText(SELF*, size_t fatSize, const char* fat, char16_t* text)
{
    for (const char c : ViewOf(fat, fatSize))
        *text++ = static_cast<uint8_t>(c);
    *text = 0;
}

// Tells whether a character had to be replaced, so that the file needs a long name.
bool TextToFat(SELF*, const char16_t* text, size_t fatSize, char* fat)
{
    constexpr WideView kAllowed = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789$%'-_@~`!(){}^#&";
    bool replaced = false;
    for (size_t written = 0; *text != 0 && written < fatSize; text++) {
        if (*text == '.' || *text == ' ')
            continue;
        const bool allowed = kAllowed.find(Latin1ToUpper(*text)) != WideView::npos;
        fat[written++] = allowed ? static_cast<char>(Latin1ToUpper(*text)) : '_';
        replaced = replaced || !allowed;
    }
    return replaced;
}

} // namespace

constinit EFI_UNICODE_COLLATION_PROTOCOL gCollation = {
    .StriColl = Collate,
    .MetaiMatch = Match,
    .StrLwr = ChangeCase<Latin1ToLower>,
    .StrUpr = ChangeCase<Latin1ToUpper>,
    .FatToStr = FatToText,
    .StrToFat = TextToFat,
    .SupportedLanguages = "en",
};

} // namespace standin::support
