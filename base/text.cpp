#include "base/text.h"

#include <algorithm>
#include <optional>

#include "base/memory.h"

namespace {

template <typename CHAR>
int64_t ComparePrefix(const CHAR* a, const CHAR* b, size_t count)
{
    for (size_t i = 0; i < count; i++) {
        if (a[i] != b[i] || a[i] == 0)
            return a[i] - b[i];
    }
    return 0;
}

template <typename CHAR>
int64_t CompareUpper(std::basic_string_view<CHAR> a, std::basic_string_view<CHAR> b)
{
    for (size_t i = 0; i < std::max(a.size(), b.size()); i++) {
        const CHAR left = i < a.size() ? CharToUpper(a[i]) : 0;
        const CHAR right = i < b.size() ? CharToUpper(b[i]) : 0;
        if (left != right)
            return left - right;
    }
    return 0;
}

template <typename CHAR>
const CHAR* Find(const CHAR* text, const CHAR* search)
{
    const size_t at = ViewOf(text).find(search);
    return at == std::basic_string_view<CHAR>::npos ? nullptr : text + at;
}

enum class PLACE { Start, End };

template <typename TO, typename FROM>
EFI_STATUS CopyChecked(std::span<TO> destination, PLACE place, const FROM* source,
                       std::optional<size_t> count = std::nullopt)
{
    constexpr size_t kLimit = std::min(kStringLengthLimit<TO>, kStringLengthLimit<FROM>);
    if (!destination.data() || !source || destination.empty() || destination.size() > kLimit ||
        count.value_or(0) > kLimit)
        return EFI_INVALID_PARAMETER;

    const size_t kept =
        place == PLACE::End ? LengthBounded(destination.data(), destination.size()) : 0;
    const std::span<TO> room = destination.subspan(kept);
    if (room.empty())
        return EFI_BAD_BUFFER_SIZE;

    const size_t length = LengthBounded(source, std::min(room.size(), count.value_or(SIZE_MAX)));
    if (length == room.size())
        return EFI_BUFFER_TOO_SMALL;
    if (RangesOverlap(BytesOf(destination), BytesAt(source, (length + 1) * sizeof(FROM))))
        return EFI_ACCESS_DENIED;

    for (size_t i = 0; i < length; i++)
        room[i] = static_cast<TO>(static_cast<std::make_unsigned_t<FROM>>(source[i]));
    room[length] = 0;
    return EFI_SUCCESS;
}

} // namespace

size_t WideLength(const char16_t* text)
{
    return LengthBounded(text, SIZE_MAX);
}

size_t NarrowLength(const char* text)
{
    return LengthBounded(text, SIZE_MAX);
}

int64_t WideComparePrefix(const char16_t* a, const char16_t* b, size_t count)
{
    return ComparePrefix(a, b, count);
}

int64_t NarrowComparePrefix(const char* a, const char* b, size_t count)
{
    return ComparePrefix(a, b, count);
}

int64_t WideCompareUpper(WideView a, WideView b)
{
    return CompareUpper(a, b);
}

int64_t NarrowCompareNoCase(NarrowView a, NarrowView b)
{
    return CompareUpper(a, b);
}

const char16_t* WideFind(const char16_t* text, const char16_t* search)
{
    return Find(text, search);
}

EFI_STATUS WideCopyChecked(std::span<char16_t> destination, const char16_t* source)
{
    return CopyChecked(destination, PLACE::Start, source);
}

EFI_STATUS WideCopyPrefixChecked(std::span<char16_t> destination, const char16_t* source,
                                 size_t count)
{
    return CopyChecked(destination, PLACE::Start, source, count);
}

EFI_STATUS WideAppendChecked(std::span<char16_t> destination, const char16_t* source)
{
    return CopyChecked(destination, PLACE::End, source);
}

EFI_STATUS WideAppendPrefixChecked(std::span<char16_t> destination, const char16_t* source,
                                   size_t count)
{
    return CopyChecked(destination, PLACE::End, source, count);
}

EFI_STATUS NarrowToWideChecked(const char* source, std::span<char16_t> destination)
{
    return CopyChecked(destination, PLACE::Start, source);
}
