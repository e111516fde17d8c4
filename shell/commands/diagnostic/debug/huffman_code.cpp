#include "shell/commands/diagnostic/debug/huffman_code.h"

#include <algorithm>

namespace shell::debug1 {
namespace {

using compression::kLongestCode;

constexpr size_t kMostSymbols = HUFFMAN_CODE::kMostSymbols;

// How many codes there are of each length.
using LENGTH_COUNTS = std::array<uint16_t, kLongestCode + 1>;

// Nodes below kMostSymbols are the symbols. The heap is our own, because the way in which it breaks
// ties decides the stream's bytes.
class HuffmanTree {
public:
    explicit HuffmanTree(std::span<const uint16_t> frequencies)
    {
        for (size_t symbol = 0; symbol < frequencies.size(); symbol++) {
            weight_[symbol] = frequencies[symbol];
            if (frequencies[symbol] > 0)
                heap_[++heapSize_] = symbol;
        }
        for (size_t place = heapSize_ / 2; place >= 1; place--)
            SiftDown(place);
        while (heapSize_ > 1)
            JoinLightestTwo();
    }

    uint16_t Root() const { return heap_[1]; }

    // The rarest first. Empty when fewer than two symbols occur.
    std::span<const uint16_t> Leaves() const { return std::span(leaves_).first(leafCount_); }

    unsigned Depth(uint16_t node) const
    {
        unsigned depth = 0;
        for (; node != Root(); node = parent_[node])
            depth++;
        return depth;
    }

private:
    void SiftDown(size_t place)
    {
        for (size_t child = 2 * place; child <= heapSize_; place = child, child *= 2) {
            if (child < heapSize_ && weight_[heap_[child + 1]] < weight_[heap_[child]])
                child++;
            if (weight_[heap_[place]] <= weight_[heap_[child]])
                break;
            std::swap(heap_[place], heap_[child]);
        }
    }

    void JoinLightestTwo()
    {
        const uint16_t joined = nodeCount_++;
        const auto replaceTop = [&](uint16_t successor) {
            const uint16_t top = heap_[1];
            if (top < kMostSymbols)
                leaves_[leafCount_++] = top;
            parent_[top] = joined;
            weight_[joined] += weight_[top];
            heap_[1] = successor;
            SiftDown(1);
        };
        replaceTop(heap_[heapSize_--]);
        replaceTop(joined);
    }

    std::array<uint16_t, 2 * kMostSymbols> weight_ = {};
    std::array<uint16_t, 2 * kMostSymbols> parent_ = {};
    std::array<uint16_t, kMostSymbols + 1> heap_ = {}; // from 1 on
    std::array<uint16_t, kMostSymbols> leaves_ = {};
    size_t heapSize_ = 0;
    size_t leafCount_ = 0;
    uint16_t nodeCount_ = kMostSymbols;
};

// Leaves that lie too deep move up to the limit, and shallower ones move down to make room.
LENGTH_COUNTS CountLimitedLengths(const HuffmanTree& tree)
{
    LENGTH_COUNTS counts = {};
    uint32_t covered = 0;
    for (const uint16_t leaf : tree.Leaves()) {
        const unsigned length = std::min(tree.Depth(leaf), kLongestCode);
        counts[length]++;
        covered += 1 << (kLongestCode - length);
    }
    for (; covered > 1 << kLongestCode; covered--) {
        unsigned length = kLongestCode - 1;
        while (counts[length] == 0)
            length--;
        counts[kLongestCode]--;
        counts[length]--;
        counts[length + 1] += 2;
    }
    return counts;
}

void AssignCanonicalCodes(HUFFMAN_CODE& code, const LENGTH_COUNTS& counts)
{
    LENGTH_COUNTS next = {};
    for (unsigned length = 1; length < kLongestCode; length++)
        next[length + 1] = (next[length] + counts[length]) * 2;
    for (size_t symbol = 0; symbol < kMostSymbols; symbol++)
        code.Codes[symbol] = next[code.Lengths[symbol]]++;
}

} // namespace

void HUFFMAN_CODE::Build()
{
    const HuffmanTree tree(Frequencies);
    *this = {};
    if (tree.Leaves().empty()) {
        OnlySymbol = tree.Root();
        return;
    }
    const LENGTH_COUNTS counts = CountLimitedLengths(tree);
    auto leaf = tree.Leaves().begin();
    for (unsigned length = kLongestCode; length > 0; length--) {
        for (unsigned i = 0; i < counts[length]; i++)
            Lengths[*leaf++] = length;
    }
    AssignCanonicalCodes(*this, counts);
}

std::span<const uint8_t> HUFFMAN_CODE::UsedLengths() const
{
    size_t count = Lengths.size();
    while (count > 0 && Lengths[count - 1] == 0)
        count--;
    return std::span(Lengths).first(count);
}

} // namespace shell::debug1
