// The compressor's dictionary: a window that slides over the input, and a tree of its strings.
#pragma once

#include <algorithm>
#include <array>

#include "base/memory.h"
#include "uefi/compression.h"

namespace shell::debug1 {

// Too large for the stack. Of equally long matches it finds the most recent one.
class MatchTree {
public:
    explicit MatchTree(Bytes input);

    bool AtEnd() const { return remaining_ == 0; }
    uint8_t Byte() const { return text_[pos_]; }

    // The longest earlier string that equals the one here, and ends within the input.
    size_t ClippedMatchLength() { return matchLength_ = std::min(matchLength_, remaining_); }
    uint16_t MatchDistanceLessOne() const { return (pos_ - matchPos_ - 1) & (kWindow - 1); }

    void AdvanceWindow();

private:
    // 0 is none. Below kWindow lie the inner nodes. A position in the window's current half is a
    // leaf; as a parent, kWindow + c is the root of the strings that begin with c.
    using NODE = uint16_t;

    static constexpr NODE kWindow = compression::kWindowSize;
    static constexpr size_t kParents = kWindow + 256;
    static constexpr size_t kNodes = 2 * kWindow;
    static constexpr size_t kBucketStride = 16;

    // Marks an inner node whose position has not been passed on to the nodes above it.
    static constexpr NODE kStale = 0x8000;

    static constexpr NODE Bucket(NODE parent, uint8_t byte)
    {
        return kNodes + parent + kBucketStride * byte;
    }

    void Fill(size_t start);
    NODE Unwrapped(NODE position) const;
    NODE Child(NODE parent, uint8_t byte);
    void Attach(NODE parent, uint8_t byte, NODE child);
    void Unlink(NODE node);
    void Replace(NODE old, NODE successor);
    void Split(NODE node);
    NODE ResumeLongMatch();
    void Insert();
    void PassPositionUp(NODE from, NODE position);
    void Remove();

    Bytes unread_;
    size_t remaining_ = 0; // in the window, from pos_ on
    size_t matchLength_ = 0;
    NODE pos_ = kWindow;
    NODE matchPos_ = 0;
    NODE free_ = 1;

    // Matching looks beyond the input's end, so two runs agree only if the window starts cleared.
    std::array<uint8_t, kNodes + compression::kLongestMatch> text_ = {};
    std::array<uint8_t, kParents> level_ = {};
    std::array<uint8_t, kParents> childCount_ = {};
    std::array<NODE, kParents> position_ = {};
    std::array<NODE, kNodes> parent_ = {};

    // All children hang in hash buckets, whose heads lie behind the nodes' own links.
    std::array<NODE, kNodes> previous_ = {};
    std::array<NODE, kNodes + kParents + kBucketStride* UINT8_MAX> next_ = {};
};

} // namespace shell::debug1
