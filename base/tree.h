// An ordered collection of distinct items, kept in a red-black tree.
#pragma once

#include "base/pool.h"

struct BALANCED_TREE_NODE {
    BALANCED_TREE_NODE* Parent;
    BALANCED_TREE_NODE* Child[2]; // the smaller items, the larger items
    bool Red;
};

// The balancing, which does not depend on the items. `larger` selects a side.
void TreeLinkNode(BALANCED_TREE_NODE*& root, BALANCED_TREE_NODE* parent, bool larger,
                  BALANCED_TREE_NODE& node);
void TreeUnlinkNode(BALANCED_TREE_NODE*& root, BALANCED_TREE_NODE& node);
BALANCED_TREE_NODE* TreeOutermost(BALANCED_TREE_NODE* root, bool larger);
BALANCED_TREE_NODE* TreeNeighbour(const BALANCED_TREE_NODE* node, bool larger);

// COMPARE is a stateless three-way comparison of an item, or of any kind of key, with an item.
template <typename ITEM, typename COMPARE>
class BALANCED_TREE {
public:
    struct NODE : BALANCED_TREE_NODE {
        ITEM Item;
    };

    // Status is EFI_ALREADY_STARTED when Node holds an equal item that was there before, and
    // EFI_OUT_OF_RESOURCES when Node is null.
    struct INSERTION {
        EFI_STATUS Status;
        NODE* Node;
    };

    struct ITERATOR {
        NODE* Node;

        ITEM& operator*() const { return Node->Item; }
        void operator++() { Node = NodeAfter(Node); }
        bool operator==(const ITERATOR&) const = default;
    };

    constexpr BALANCED_TREE() = default;
    BALANCED_TREE(BALANCED_TREE&& other) : root_(std::exchange(other.root_, nullptr)) {}
    ~BALANCED_TREE() { Clear(); }

    bool IsEmpty() const { return !root_; }
    ITERATOR begin() const { return {FirstNode()}; }
    ITERATOR end() const { return {nullptr}; }

    // These give null where there is no such node, and take null.
    NODE* FirstNode() const { return static_cast<NODE*>(TreeOutermost(root_, false)); }
    NODE* LastNode() const { return static_cast<NODE*>(TreeOutermost(root_, true)); }
    static NODE* NodeAfter(const NODE* node)
    {
        return static_cast<NODE*>(TreeNeighbour(node, true));
    }
    static NODE* NodeBefore(const NODE* node)
    {
        return static_cast<NODE*>(TreeNeighbour(node, false));
    }

    NODE* FindKey(const auto& key) const
    {
        const auto [node, order] = Descend(key);
        return order == 0 ? node : nullptr;
    }

    [[nodiscard]] INSERTION InsertItem(ITEM item)
    {
        const auto [parent, order] = Descend(item);
        if (order == 0)
            return {EFI_ALREADY_STARTED, parent};
        NODE* node = PoolNew<NODE>(BALANCED_TREE_NODE(), std::move(item)).release();
        if (!node)
            return {EFI_OUT_OF_RESOURCES, nullptr};
        TreeLinkNode(root_, parent, order > 0, *node);
        return {EFI_SUCCESS, node};
    }

    // Frees the node and gives its item back. Other nodes stay where they are.
    ITEM DeleteNode(NODE* node)
    {
        TreeUnlinkNode(root_, *node);
        return std::move(PoolPtr<NODE>(node)->Item);
    }

    void Clear()
    {
        while (root_)
            DeleteNode(FirstNode());
    }

private:
    // The node at which a search for `key` ends, and how the key compares with it.
    std::pair<NODE*, int64_t> Descend(const auto& key) const
    {
        NODE* last = nullptr;
        int64_t order = -1;
        for (BALANCED_TREE_NODE* node = root_; node && order != 0; node = node->Child[order > 0]) {
            last = static_cast<NODE*>(node);
            order = COMPARE()(key, last->Item);
        }
        return {last, order};
    }

    BALANCED_TREE_NODE* root_ = nullptr;
};
