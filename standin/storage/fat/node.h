// A file or directory in memory. All the handles that are open on it share one node.
#pragma once

#include "base/list.h"
#include "standin/storage/fat/directory.h"

namespace standin::storage::fat {

class Node;
class Volume;

struct NODE_RELEASER {
    void operator()(Node* node) const;
};

// One use of a node. A node uses its parent, so the way up to the root is always in memory.
using NodeRef = std::unique_ptr<Node, NODE_RELEASER>;

// The disk is changed in such an order that a cut or an error can at worst waste clusters: data,
// then the table, then the entry when a file grows, and the other way round when it shrinks.
class Node {
public:
    Node(Volume& volume, const ENTRY& entry);
    ~Node();

    NodeRef Share();
    void Release();

    const ENTRY& Entry() const { return entry_; }
    Node* Parent() const { return parent_.get(); }
    bool IsDirectory() const { return entry_.IsDirectory(); }
    bool IsDeleted() const { return isDeleted_; }
    bool IsRoot() const { return !parent_ && !isDeleted_; }
    Name OwnName() const; // empty for the root

    // For a directory. The others give EFI_NOT_FOUND.
    Result<Directory*> Contents();
    Result<NodeRef> Child(WideView name);
    Result<NodeRef> CreateChild(WideView name, uint8_t attributes);

    // The child's entry, with any changes that the disk has yet to see. Contents has succeeded.
    const ENTRY& ChildEntry(Slot slot) const;

    // For a file. A write may start beyond the end; the gap reads as zeros. What it writes may be
    // held back until the volume is flushed.
    Result<size_t> Read(uint64_t offset, MutableBytes buffer);
    EFI_STATUS Write(uint64_t offset, Bytes data);
    EFI_STATUS Resize(uint64_t size);

    // Stores other attributes or times.
    EFI_STATUS Rewrite(const ENTRY& entry);
    EFI_STATUS MoveTo(Node& directory, WideView name);
    EFI_STATUS Delete();

    // What a file's writes have changed: the data they held back, then, once the table is on the
    // disk, the entry.
    EFI_STATUS WriteOut() { return chain_.WriteOut(); }
    EFI_STATUS Commit();

    LINK_NODE IdleLink = {};

private:
    EFI_STATUS LoadChain();
    bool IsWithin(const Node& directory) const;
    Node* OpenChildAt(Slot slot) const
    {
        return slot < children_.Size() ? children_[slot] : nullptr;
    }
    EFI_STATUS MakeRoomForChild(Slot slot);
    Result<Slot> AddEntry(WideView name, const ENTRY& entry);
    void Attach(Node& parent, Slot slot);
    void Detach();
    EFI_STATUS NoteChange();
    EFI_STATUS StartDirectory(const Node& parent);
    EFI_STATUS PointUpTo(const Node& parent);
    Cluster ClusterForDotDot() const;

    Volume& volume_;
    ENTRY entry_;
    NodeRef parent_;
    Slot slot_ = 0; // in the parent
    Chain chain_;
    PoolPtr<Directory> contents_;
    Array<Node*> children_; // by slot; null where the child is not in memory
    size_t users_ = 0;
    bool chainIsLoaded_ = false;
    bool isChanged_ = false;
    bool isDeleted_ = false;
};

} // namespace standin::storage::fat
