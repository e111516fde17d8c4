// Checked access to outside bytes: packets, files, variables and tables.
#pragma once

#include <optional>

#include "base/arithmetic.h"
#include "base/memory.h"
#include "base/text.h"

// The `size` bytes at `offset`, when they lie within `bytes`.
template <typename BYTE>
constexpr std::optional<std::span<BYTE>> Slice(std::span<BYTE> bytes, uint64_t offset,
                                               uint64_t size)
{
    if (!FitsWithin(offset, size, bytes.size()))
        return std::nullopt;
    return bytes.subspan(offset, size);
}

// What there is from `offset` on; empty when that is past the end.
template <typename BYTE>
constexpr std::span<BYTE> TailOf(std::span<BYTE> bytes, uint64_t offset)
{
    return offset <= bytes.size() ? bytes.subspan(offset) : std::span<BYTE>();
}

// A copy of the T at `offset`.
template <typename T>
std::optional<T> ReadAt(Bytes bytes, uint64_t offset = 0)
{
    if (!FitsWithin(offset, sizeof(T), bytes.size()))
        return std::nullopt;
    return LoadUnaligned<T>(bytes.data() + offset);
}

template <typename T>
bool WriteAt(MutableBytes bytes, uint64_t offset, const T& value)
{
    if (!FitsWithin(offset, sizeof(T), bytes.size()))
        return false;
    StoreUnaligned<T>(bytes.data() + offset, value);
    return true;
}

// The T at `offset` in place, to be changed or pointed to; null when it does not fit.
template <typename T>
T* OverlayAt(MutableBytes bytes, uint64_t offset = 0)
{
    return FitsWithin(offset, sizeof(T), bytes.size()) ? reinterpret_cast<T*>(bytes.data() + offset)
                                                       : nullptr;
}

// As many whole T as the bytes hold, in place.
template <typename T>
std::span<const T> ElementsOf(Bytes bytes)
{
    return {reinterpret_cast<const T*>(bytes.data()), bytes.size() / sizeof(T)};
}

// The text in a field: up to its NUL, or the whole field when it has none. All of the field may be
// read, so it is searched a word at a time.
template <typename CHAR>
std::basic_string_view<CHAR> TextIn(Bytes field)
{
    static_assert(sizeof(CHAR) <= 2);
    constexpr size_t kPerWord = sizeof(uint64_t) / sizeof(CHAR);

    const std::span<const CHAR> characters = ElementsOf<CHAR>(field);
    size_t length = 0;
    for (; characters.size() - length >= kPerWord; length += kPerWord) {
        const uint64_t word = LoadUnaligned<uint64_t>(characters.data() + length);
        if (WordHasElementBelow<CHAR>(word, 1))
            break;
    }
    const CHAR* rest = characters.data() + length;
    return {characters.data(), length + LengthBounded(rest, characters.size() - length)};
}

// Reads from the front of some bytes. A read that does not fit gives nothing and consumes nothing.
class ByteReader {
public:
    explicit ByteReader(Bytes bytes) : bytes_(bytes) {}

    size_t Offset() const { return offset_; }
    size_t Remaining() const { return bytes_.size() - offset_; }
    bool AtEnd() const { return Remaining() == 0; }
    Bytes Rest() const { return bytes_.subspan(offset_); }

    bool Skip(uint64_t size) { return ReadBytes(size).has_value(); }

    // Moves on to the next multiple of `alignment`, or to the end if that comes first.
    void Align(size_t alignment)
    {
        const size_t aligned = AlignUp(offset_, alignment);
        offset_ = aligned < bytes_.size() ? aligned : bytes_.size();
    }

    template <typename T>
    std::optional<T> Peek() const
    {
        return ReadAt<T>(bytes_, offset_);
    }

    template <typename T>
    std::optional<T> Read()
    {
        std::optional<T> value = Peek<T>();
        offset_ += value ? sizeof(T) : 0;
        return value;
    }

    std::optional<Bytes> ReadBytes(uint64_t size)
    {
        const std::optional<Bytes> bytes = Slice(bytes_, offset_, size);
        offset_ += bytes ? size : 0;
        return bytes;
    }

    // A length of type LENGTH, then that many bytes.
    template <typename LENGTH>
    std::optional<Bytes> ReadCounted()
    {
        const std::optional<LENGTH> length = Peek<LENGTH>();
        if (!length || !FitsWithin(sizeof(LENGTH), *length, Remaining()))
            return std::nullopt;
        offset_ += sizeof(LENGTH);
        return ReadBytes(*length);
    }

    // A text that ends in a NUL. The view leaves the NUL out, but data() is terminated.
    template <typename CHAR>
    std::optional<std::basic_string_view<CHAR>> ReadText()
    {
        const std::basic_string_view<CHAR> text = TextIn<CHAR>(Rest());
        if (!Skip((text.size() + 1) * sizeof(CHAR)))
            return std::nullopt;
        return text;
    }

private:
    Bytes bytes_;
    size_t offset_ = 0;
};

// Fills a buffer from the front. After a write that does not fit it writes nothing more and tests
// false, so a run of writes needs one check.
class ByteWriter {
public:
    explicit ByteWriter(MutableBytes buffer) : buffer_(buffer) {}

    explicit operator bool() const { return !overflowed_; }
    size_t Offset() const { return offset_; }
    size_t Remaining() const { return buffer_.size() - offset_; }
    MutableBytes Written() const { return buffer_.first(offset_); }

    // Takes whatever BytesOf takes: a number, a structure, a span or a text's view.
    template <typename T>
    ByteWriter& Write(const T& value)
    {
        const Bytes bytes = BytesOf(value);
        overflowed_ = overflowed_ || bytes.size() > Remaining();
        if (!overflowed_)
            offset_ += CopyBytes(buffer_.subspan(offset_), bytes);
        return *this;
    }

private:
    MutableBytes buffer_;
    size_t offset_ = 0;
    bool overflowed_ = false;
};
