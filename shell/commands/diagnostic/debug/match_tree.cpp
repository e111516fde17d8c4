#include "shell/commands/diagnostic/debug/match_tree.h"

#include <algorithm>

namespace shell::debug1 {

using compression::kLongestMatch;

MatchTree::MatchTree(Bytes input) : unread_(input)
{
    std::fill(level_.begin() + kWindow, level_.end(), 1);
    for (NODE node = 1; node < kWindow - 1; node++)
        next_[node] = node + 1;
    Fill(kWindow);
    Insert();
}

void MatchTree::AdvanceWindow()
{
    remaining_--;
    if (++pos_ == kNodes) {
        // The tree stays as it is: its positions count modulo the window.
        CopyBytes(text_, std::span(text_).subspan(kWindow));
        Fill(kWindow + kLongestMatch);
        pos_ = kWindow;
    }
    Remove();
    Insert();
}

void MatchTree::Fill(size_t start)
{
    const size_t count = CopyBytes(std::span(text_).subspan(start), unread_);
    unread_ = unread_.subspan(count);
    remaining_ += count;
}

// Where a stored position's string is now: one that seems to lie ahead is from before the slide.
MatchTree::NODE MatchTree::Unwrapped(NODE position) const
{
    position &= ~kStale;
    return position >= pos_ ? position - kWindow : position;
}

MatchTree::NODE MatchTree::Child(NODE parent, uint8_t byte)
{
    parent_[0] = parent; // stops the search at the bucket's end
    NODE node = next_[Bucket(parent, byte)];
    while (parent_[node] != parent)
        node = next_[node];
    return node;
}

void MatchTree::Attach(NODE parent, uint8_t byte, NODE child)
{
    const NODE bucket = Bucket(parent, byte);
    next_[child] = next_[bucket];
    previous_[next_[child]] = child;
    next_[bucket] = child;
    previous_[child] = bucket;
    parent_[child] = parent;
    childCount_[parent]++;
}

void MatchTree::Unlink(NODE node)
{
    next_[previous_[node]] = next_[node];
    previous_[next_[node]] = previous_[node];
}

void MatchTree::Replace(NODE old, NODE successor)
{
    previous_[successor] = previous_[old];
    next_[successor] = next_[old];
    next_[previous_[old]] = successor;
    previous_[next_[old]] = successor;
    parent_[successor] = parent_[old];
    parent_[old] = 0;
}

// Forks the edge to `node` where the match ends.
void MatchTree::Split(NODE node)
{
    const NODE fork = free_;
    free_ = next_[fork];
    Replace(node, fork);
    childCount_[fork] = 0;
    level_[fork] = matchLength_;
    position_[fork] = pos_;
    Attach(fork, text_[matchPos_ + matchLength_], node);
    Attach(fork, text_[pos_ + matchLength_], pos_);
}

// The last match less its first byte is a match here too, so the search can start at its node.
MatchTree::NODE MatchTree::ResumeLongMatch()
{
    matchLength_--;
    NODE node = (matchPos_ + 1) | kWindow;
    while (parent_[node] == 0)
        node = next_[node];
    while (level_[parent_[node]] >= matchLength_)
        node = parent_[node];

    NODE above = parent_[node];
    for (; position_[above] & kStale; above = parent_[above])
        position_[above] = pos_;
    if (above < kWindow)
        position_[above] = pos_ | kStale;
    return node;
}

void MatchTree::Insert()
{
    // One level down by the next byte. Where the tree ends, the string becomes a leaf.
    const auto descend = [&](NODE parent) {
        const uint8_t byte = text_[pos_ + matchLength_];
        const NODE child = Child(parent, byte);
        if (child)
            matchLength_++;
        else
            Attach(parent, byte, pos_);
        return child;
    };

    NODE node = 0;
    if (matchLength_ > compression::kShortestMatch) {
        node = ResumeLongMatch();
    } else {
        matchLength_ = 1;
        node = descend(kWindow + text_[pos_]);
    }
    for (; node; node = descend(node)) {
        const bool leaf = node >= kWindow;
        const size_t limit = leaf ? kLongestMatch : level_[node];
        matchPos_ = Unwrapped(leaf ? node : position_[node]);
        for (; matchLength_ < limit; matchLength_++) {
            if (text_[pos_ + matchLength_] != text_[matchPos_ + matchLength_])
                return Split(node);
        }
        if (leaf) {
            Replace(node, pos_);
            next_[node] = pos_; // for ResumeLongMatch
            return;
        }
        position_[node] = pos_;
    }
}

void MatchTree::PassPositionUp(NODE from, NODE position)
{
    NODE above = parent_[from];
    for (; position_[above] & kStale; above = parent_[above]) {
        position = std::max(position, Unwrapped(position_[above]));
        position_[above] = position | kWindow;
    }
    if (above < kWindow)
        position_[above] = std::max(position, Unwrapped(position_[above])) | kWindow | kStale;
}

// Takes out the string that leaves the window, and its parent if that forks no more.
void MatchTree::Remove()
{
    const NODE fork = parent_[pos_];
    if (fork == 0)
        return;
    Unlink(pos_);
    parent_[pos_] = 0;
    if (fork >= kWindow || --childCount_[fork] > 1)
        return;

    const NODE position = Unwrapped(position_[fork]);
    PassPositionUp(fork, position);
    const NODE survivor = Child(fork, text_[position + level_[fork]]);
    Unlink(survivor);
    Replace(fork, survivor);
    next_[fork] = free_;
    free_ = fork;
}

} // namespace shell::debug1
