// The node of a circular doubly linked list, which some interfaces embed in their records.
#pragma once

// A list is a node of its own, the anchor, which links to itself while the list is empty.
struct LINK_NODE {
    LINK_NODE* Next;
    LINK_NODE* Prev;
};
