#include "base/tree.h"

namespace {

using NODE = BALANCED_TREE_NODE;

// A missing child counts as black.
bool IsRed(const NODE* node)
{
    return node && node->Red;
}

bool IsLargerChild(const NODE* node)
{
    return node->Parent->Child[1] == node;
}

// Hangs `replacement`, which may be null, where `node` hangs now.
void Transplant(NODE*& root, const NODE* node, NODE* replacement)
{
    NODE*& hook = node->Parent ? node->Parent->Child[IsLargerChild(node)] : root;
    hook = replacement;
    if (replacement)
        replacement->Parent = node->Parent;
}

void Attach(NODE* parent, bool side, NODE* child)
{
    parent->Child[side] = child;
    if (child)
        child->Parent = parent;
}

// Lowers `node` toward `side`; its child on the other side takes its place.
void Rotate(NODE*& root, NODE* node, bool side)
{
    NODE* rising = node->Child[!side];
    Attach(node, !side, rising->Child[side]);
    Transplant(root, node, rising);
    Attach(rising, side, node);
}

// The paths through `node`, a child of `parent` that may be null, lack one black node.
void RestoreBlackHeight(NODE*& root, NODE* parent, NODE* node)
{
    while (parent && !IsRed(node)) {
        const bool side = parent->Child[0] != node;
        if (IsRed(parent->Child[!side])) {
            parent->Child[!side]->Red = false;
            parent->Red = true;
            Rotate(root, parent, side);
        }
        NODE* sibling = parent->Child[!side];
        if (!IsRed(sibling->Child[0]) && !IsRed(sibling->Child[1])) {
            sibling->Red = true;
            node = std::exchange(parent, parent->Parent);
            continue;
        }
        if (!IsRed(sibling->Child[!side])) {
            Rotate(root, sibling, !side);
            sibling = sibling->Parent;
        }
        sibling->Red = std::exchange(parent->Red, false);
        sibling->Child[!side]->Red = false;
        Rotate(root, parent, side);
        return;
    }
    if (node)
        node->Red = false;
}

} // namespace

void TreeLinkNode(NODE*& root, NODE* parent, bool larger, NODE& node)
{
    node = {.Parent = parent, .Red = true};
    (parent ? parent->Child[larger] : root) = &node;

    for (NODE* red = &node; IsRed(red->Parent);) {
        NODE* grandparent = red->Parent->Parent;
        const bool side = IsLargerChild(red->Parent);
        grandparent->Red = true;
        if (NODE* uncle = grandparent->Child[!side]; IsRed(uncle)) {
            red->Parent->Red = uncle->Red = false;
            red = grandparent;
            continue;
        }
        if (IsLargerChild(red) != side)
            Rotate(root, red->Parent, side);
        grandparent->Child[side]->Red = false;
        Rotate(root, grandparent, !side);
        break;
    }
    root->Red = false;
}

void TreeUnlinkNode(NODE*& root, NODE& node)
{
    // A node with two children stays in the tree for now: its successor, which has at most one,
    // leaves instead and then takes the node's place and colour.
    NODE* leaving = node.Child[0] && node.Child[1] ? TreeOutermost(node.Child[1], false) : &node;
    NODE* orphan = leaving->Child[0] ? leaving->Child[0] : leaving->Child[1];
    NODE* parent = leaving->Parent == &node ? leaving : leaving->Parent;
    const bool lostBlack = !leaving->Red;
    Transplant(root, leaving, orphan);

    if (leaving != &node) {
        Transplant(root, &node, leaving);
        Attach(leaving, false, node.Child[0]);
        Attach(leaving, true, node.Child[1]);
        leaving->Red = node.Red;
    }
    if (lostBlack)
        RestoreBlackHeight(root, parent, orphan);
}

NODE* TreeOutermost(NODE* root, bool larger)
{
    while (root && root->Child[larger])
        root = root->Child[larger];
    return root;
}

NODE* TreeNeighbour(const NODE* node, bool larger)
{
    if (!node)
        return nullptr;
    if (node->Child[larger])
        return TreeOutermost(node->Child[larger], !larger);
    while (node->Parent && IsLargerChild(node) == larger)
        node = node->Parent;
    return node->Parent;
}
