/*
 * Computes SHA-256 and MD5 through one shared path. Digest feeds the parts to a HashContext, which
 * gathers them into 64-byte blocks, puts the words into the machine's byte order and hands each
 * full block to the table entry's Compress. That function works on a copy of the state and adds
 * the result back. Final pads the message and writes out the state, and the destructor wipes the
 * state and the block.
 */
#include "network/iscsi/session/hashes.h"

#include <bit>

#include "base/arithmetic.h"

namespace iscsi {
namespace {

using STATE = CHAP_HASH_ENTRY::STATE;
using BLOCK = CHAP_HASH_ENTRY::BLOCK;
using std::rotl, std::rotr;

constexpr size_t kRounds = 64;

// The numbers that name the algorithms in CHAP_A (RFC 7143).
constexpr uint32_t kChapMd5 = 5;
constexpr uint32_t kChapSha256 = 7;

constexpr size_t kMd5DigestSize = 16;
constexpr size_t kSha256DigestSize = 32;
static_assert(kSha256DigestSize == kLongestDigest);
constexpr size_t kBlockWords = std::tuple_size_v<BLOCK>;

// The fractions of the cube roots of the first primes.
constexpr uint32_t kSha256Constants[kRounds] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// The sines of 1 to 64.
constexpr uint32_t kMd5Constants[kRounds] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// MD5 has four passes over the block, each taking its words in another order.
struct MD5_PASS {
    uint32_t (*Mix)(uint32_t b, uint32_t c, uint32_t d);
    // Round r takes word (FirstWord + r * WordStep) % 16, where r counts on through all four
    // passes. Round 17 is in the second pass and takes word (1 + 17 * 5) % 16 = 6, with rotation
    // 17 % 4 = 1 of the list, which is 9.
    size_t FirstWord;
    size_t WordStep;
    int Rotations[4];
};

// Takes each bit from `ones` where the selector has a 1, and from `zeros` elsewhere: selector
// 1100, ones 1010 and zeros 0101 give 1001.
constexpr uint32_t Choose(uint32_t selector, uint32_t ones, uint32_t zeros)
{
    return (selector & ones) | (~selector & zeros);
}

constexpr MD5_PASS kMd5Passes[] = {
    {Choose, 0, 1, {7, 12, 17, 22}},
    {[](uint32_t b, uint32_t c, uint32_t d) { return Choose(d, b, c); }, 1, 5, {5, 9, 14, 20}},
    {[](uint32_t b, uint32_t c, uint32_t d) { return b ^ c ^ d; }, 5, 3, {4, 11, 16, 23}},
    {[](uint32_t b, uint32_t c, uint32_t d) { return c ^ (b | ~d); }, 0, 7, {6, 10, 15, 21}},
};

// The sums wrap at 32 bits, as both algorithms demand. For MD5 the last four words are zero on
// both sides and stay so.
void Accumulate(STATE& state, const STATE& worked)
{
    for (size_t index = 0; index < state.size(); index++)
        state[index] += worked[index];
}

void CompressMd5(STATE& state, BLOCK& block)
{
    STATE work = state;
    for (size_t round = 0; round < kRounds; round++) {
        const MD5_PASS& pass = kMd5Passes[round / kBlockWords];
        const uint32_t a = work[0];
        const uint32_t b = work[1];
        const uint32_t c = work[2];
        const uint32_t d = work[3];
        const uint32_t word = block[(pass.FirstWord + round * pass.WordStep) % kBlockWords];
        const uint32_t sum = a + pass.Mix(b, c, d) + kMd5Constants[round] + word;
        work = {d, b + rotl(sum, pass.Rotations[round % 4]), b, c};
    }
    Accumulate(state, work);
}

// The message schedule is made in the block itself, sixteen words at a time.
uint32_t ScheduledWord(BLOCK& block, size_t round)
{
    const auto earlier = [&](size_t distance) { return block[(round - distance) % kBlockWords]; };
    // The slot still holds the word of 16 rounds before, which is itself a term of the sum. In
    // round 16, slot 0 gains words 1, 9 and 14, with 1 and 14 mixed first. Rounds must come in
    // order and once each, as a second call would add the terms again.
    uint32_t& word = block[round % kBlockWords];
    if (round >= kBlockWords) {
        const uint32_t far = earlier(15);
        const uint32_t near = earlier(2);
        word += (rotr(far, 7) ^ rotr(far, 18) ^ far >> 3) + earlier(7) +
                (rotr(near, 17) ^ rotr(near, 19) ^ near >> 10);
    }
    return word;
}

void CompressSha256(STATE& state, BLOCK& block)
{
    STATE work = state;
    for (size_t round = 0; round < kRounds; round++) {
        const auto [a, b, c, d, e, f, g, h] = work;
        const uint32_t first = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + Choose(e, f, g) +
                               kSha256Constants[round] + ScheduledWord(block, round);
        const uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const uint32_t second = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + majority;
        work = {first + second, a, b, c, d + first, e, f, g};
    }
    Accumulate(state, work);
}

// Digests one message. The table entry is held by reference and must outlive the context, and
// after Final the context can't take more bytes.
class HashContext {
public:
    explicit HashContext(const CHAP_HASH_ENTRY& hash) : hash_(hash), state_(hash.InitialState) {}
    ~HashContext()
    {
        WipeBytes(MutableBytesOf(state_));
        WipeBytes(MutableBytesOf(block_));
    }

    void Update(Bytes bytes)
    {
        for (const uint8_t byte : bytes) {
            // `length_` counts the whole message, so its remainder is the place in the block. Each
            // byte of the block is overwritten before the next Compress, so it does not matter
            // what the last one left there.
            MutableBytesOf(block_)[length_++ % sizeof(BLOCK)] = byte;
            if (length_ % sizeof(BLOCK) == 0) {
                ToOwnByteOrder(block_);
                hash_.Compress(state_, block_);
            }
        }
    }

    void Final(MutableBytes digest)
    {
        constexpr uint8_t kFirstPadding = 0x80;
        // Taken before the padding, since Update counts the padding in `length_` too.
        const uint64_t bits = length_ * 8;
        Update(BytesOf(kFirstPadding));
        // Zeros run until 8 bytes are left in a block. A message of 3 bytes gets 0x80, 52 zeros
        // and the length, 64 bytes in all; one of 56 bytes has no room left for the length and
        // grows to 128.
        while ((length_ + sizeof(bits)) % sizeof(BLOCK) != 0)
            Update(BytesOf(uint8_t{0}));
        Update(hash_.IsBigEndian ? BytesOf(Be64(bits)) : BytesOf(bits));
        // Swapping is its own inverse, so the same method turns the words back into the order of
        // the hash.
        ToOwnByteOrder(state_);
        CopyBytes(digest, BytesOf(state_));
    }

private:
    // The bytes 61 62 63 80 load as 0x80636261 on a little-endian machine. SHA-256 needs
    // 0x61626380, while MD5 takes the word as loaded.
    void ToOwnByteOrder(std::span<uint32_t> words) const
    {
        for (uint32_t& word : words)
            word = hash_.IsBigEndian ? ReverseBytes32(word) : word;
    }

    const CHAP_HASH_ENTRY& hash_;
    STATE state_;
    BLOCK block_ = {};
    uint64_t length_ = 0;
};

} // namespace

constexpr std::array<CHAP_HASH_ENTRY, 2> gChapHashTable = {{
    {.Algorithm = kChapSha256,
     .DigestSize = kSha256DigestSize,
     .IsBigEndian = true,
     .InitialState = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c,
                      0x1f83d9ab, 0x5be0cd19},
     .Compress = CompressSha256},
    {.Algorithm = kChapMd5,
     .DigestSize = kMd5DigestSize,
     .IsBigEndian = false,
     .InitialState = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476},
     .Compress = CompressMd5},
}};

// The result points into the caller's buffer and covers DigestSize bytes of it, which is 16 for
// MD5.
Bytes Digest(const CHAP_HASH_ENTRY& hash, std::initializer_list<Bytes> parts,
             std::span<uint8_t, kLongestDigest> digest)
{
    HashContext context(hash);
    for (const Bytes part : parts)
        context.Update(part);
    context.Final(digest.first(hash.DigestSize));
    return digest.first(hash.DigestSize);
}

} // namespace iscsi
