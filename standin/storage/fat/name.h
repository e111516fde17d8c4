// File names: what is allowed, how they compare, and their long and short stored forms.
#pragma once

#include "base/byte_reader.h"
#include "standin/storage/fat/layout.h"

namespace standin::storage::fat {

// A name that was read from a directory.
class Name {
public:
    operator WideView() const { return {characters_.data(), length_}; }
    void Append(char16_t character) { characters_[length_++] = character; }

private:
    std::array<char16_t, kMaxLongNameSlots * LONG_NAME_SLOT::kCharacters> characters_;
    size_t length_ = 0;
};

// Without the spaces in front and the spaces and dots behind, which FAT ignores.
WideView TrimName(WideView name);
bool IsValidName(WideView name);

// Both disregard case.
bool NamesMatch(WideView a, WideView b);
uint32_t HashName(WideView name);

Name DecodeShortName(const ENTRY& entry);

// Tries to give the name itself, in capitals, at attempt 0. Later attempts end in "~1" and the
// like.
std::optional<ShortName> ProposeShortName(WideView name, unsigned attempt);

// How many of the slots before the last of `slots`, which is an entry, hold its long name.
size_t CountLongNameSlots(std::span<const ENTRY> slots);
Name DecodeLongName(std::span<const ENTRY> slots);

constexpr size_t LongNameSlotsFor(WideView name)
{
    return DivideRoundingUp(name.size(), LONG_NAME_SLOT::kCharacters);
}

void EncodeLongName(WideView name, const ShortName& shortName, std::span<ENTRY> slots);

Name DecodeLabel(const ShortName& label);
std::optional<ShortName> EncodeLabel(WideView label);

} // namespace standin::storage::fat
