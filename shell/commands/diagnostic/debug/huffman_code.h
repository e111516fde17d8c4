// The compressor's canonical Huffman codes, of at most sixteen bits.
#pragma once

#include <array>
#include <optional>
#include <span>

#include "uefi/compression.h"

namespace shell::debug1 {

// Symbols are counted first; Build then makes the code from the counts.
struct HUFFMAN_CODE {
    static constexpr size_t kMostSymbols = compression::kCharacters.Symbols;

    std::array<uint16_t, kMostSymbols> Frequencies = {};
    std::array<uint8_t, kMostSymbols> Lengths = {};
    std::array<uint16_t, kMostSymbols> Codes = {};

    // Set when fewer than two symbols occur; they then take no bits.
    std::optional<uint16_t> OnlySymbol;

    // Clears the counts for the next block.
    void Build();

    // Without the zeros at the end.
    std::span<const uint8_t> UsedLengths() const;
};

} // namespace shell::debug1
