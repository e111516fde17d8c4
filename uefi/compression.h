// The stream of the UEFI compression algorithm: literals and matches, Huffman-coded in blocks.
#pragma once

#include "uefi/types.h"

namespace compression {

struct STREAM_HEADER {
    uint32_t CompressedSize; // of what follows
    uint32_t OriginalSize;
};

constexpr size_t kWindowSize = 8192;
constexpr size_t kShortestMatch = 3;
constexpr size_t kLongestMatch = 256;
constexpr unsigned kLongestCode = 16;
constexpr unsigned kBlockCountBits = 16;

// A block brings one code for each of three alphabets, as a counted list of code lengths.
struct ALPHABET {
    uint16_t Symbols;
    uint8_t CountBits;
    bool SkipsZeros = false; // a count of omitted zeros stands behind the first kSkipAfter lengths
};

// The bytes, then the lengths of matches.
constexpr ALPHABET kCharacters = {510, 9};
constexpr uint16_t kFirstMatchSymbol = 256;

// The number of bits of a match's distance less one.
constexpr ALPHABET kPositions = {14, 4};

// The code lengths of kCharacters: three ways to write zeros, then the lengths from 1 on.
constexpr ALPHABET kCodeLengths = {19, 5, true};
enum ZERO_SYMBOL : uint16_t { OneZero, ShortZeroRun, LongZeroRun };
constexpr unsigned kShortRunBits = 4;
constexpr unsigned kShortRunLeast = 3;
constexpr unsigned kLongRunBits = 9;
constexpr unsigned kLongRunLeast = 20;

// The lengths of the two small codes take three bits; from 7 on they go on in unary.
constexpr unsigned kPlainLengthBits = 3;
constexpr unsigned kFirstUnaryLength = 7;
constexpr unsigned kSkipAfter = 3;
constexpr unsigned kSkipBits = 2;

} // namespace compression
