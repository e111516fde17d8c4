#include "base/pool_string.h"

namespace {

template <typename TO, typename FROM>
PoolString<TO> Convert(std::basic_string_view<FROM> text)
{
    PoolString<TO> converted;
    if (converted.Append(TO(), text.size())) {
        std::transform(text.begin(), text.end(), converted.begin(), [](FROM character) {
            return static_cast<TO>(static_cast<uint8_t>(character));
        });
    }
    return converted;
}

} // namespace

template <typename CHAR>
PoolString<CHAR> PoolString<CHAR>::Adopt(CHAR* text)
{
    if (!text)
        return Missing();
    PoolString adopted;
    adopted.characters_ = Array<CHAR>::Adopt(text, ViewOf(text).size() + 1);
    return adopted;
}

// Lengthens the text by `count` NULs.
template <typename CHAR>
bool PoolString<CHAR>::Extend(size_t count)
{
    const std::optional<size_t> length = CheckedAdd(Length(), count);
    if (length && Reserve(*length) && characters_.Resize(*length + 1))
        return true;
    *this = Missing();
    return false;
}

template <typename CHAR>
PoolString<CHAR>& PoolString<CHAR>::Replace(size_t index, size_t count, VIEW text)
{
    if (!text.empty() && RangesOverlap(BytesOf(characters_), BytesOf(text))) {
        const PoolString copy(text);
        return copy ? Replace(index, count, copy) : *this = Missing();
    }

    index = std::min(index, Length());
    count = std::min(count, Length() - index);
    const size_t tail = Length() - index - count;
    if (text.size() > count && !Extend(text.size() - count))
        return *this;
    MoveBytes(Data() + index + text.size(), Data() + index + count, tail * sizeof(CHAR));
    MoveBytes(Data() + index, text.data(), text.size() * sizeof(CHAR));
    Truncate(index + text.size() + tail);
    return *this;
}

template <typename CHAR>
PoolString<CHAR>& PoolString<CHAR>::Append(CHAR character, size_t count)
{
    if (count > 0 && Extend(count))
        std::fill(end() - count, end(), character);
    return *this;
}

template <typename CHAR>
void PoolString<CHAR>::Truncate(size_t length)
{
    if (length >= Length())
        return;
    characters_.Truncate(length + 1);
    characters_[length] = 0;
}

template <typename CHAR>
CHAR* PoolString<CHAR>::Release()
{
    return Extend(0) ? characters_.Release() : nullptr;
}

template class PoolString<char16_t>;
template class PoolString<char>;

WideString Widen(NarrowView text)
{
    return Convert<char16_t>(text);
}

NarrowString Narrow(WideView text)
{
    return Convert<char>(text);
}
