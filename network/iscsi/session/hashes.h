// The message digests of CHAP: SHA-256 (FIPS 180-4) and MD5 (RFC 1321).
#pragma once

#include <array>

#include "base/memory.h"

namespace iscsi {

constexpr size_t kLongestDigest = 32;

// The two pad a message alike, and differ in their byte order and in how they digest a block.
struct CHAP_HASH_ENTRY {
    using STATE = std::array<uint32_t, 8>;
    using BLOCK = std::array<uint32_t, 16>;

    uint32_t Algorithm; // its number in CHAP_A
    size_t DigestSize;
    bool IsBigEndian;
    STATE InitialState;
    void (*Compress)(STATE& state, BLOCK& block); // may change the block
};

// In the order of preference.
extern const std::array<CHAP_HASH_ENTRY, 2> gChapHashTable;

// Digests the parts as one message into the first bytes of `digest`, and wipes what it worked in.
Bytes Digest(const CHAP_HASH_ENTRY& hash, std::initializer_list<Bytes> parts,
             std::span<uint8_t, kLongestDigest> digest);

} // namespace iscsi
