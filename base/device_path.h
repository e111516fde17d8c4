// Reading and making device-path nodes. For whole new paths and their texts see base/dxe.
#pragma once

#include "base/pool.h"
#include "base/text.h"
#include "uefi/protocol/device_path.h"

// A path or one of its nodes, borrowed; and a path in pool memory.
using DpView = const EFI_DEVICE_PATH_PROTOCOL*;
using DpOwner = PoolPtr<EFI_DEVICE_PATH_PROTOCOL>;

inline constexpr EFI_DEVICE_PATH_PROTOCOL kEndOfPath = {END_DEVICE_PATH, END_ENTIRE_SUBTYPE,
                                                        sizeof(EFI_DEVICE_PATH_PROTOCOL)};

inline DpView DpNextNode(DpView node)
{
    return PointerTo<EFI_DEVICE_PATH_PROTOCOL>(AddressOf(node) + node->Length);
}

// The end of an instance or of the whole path.
inline bool DpIsEndType(DpView node)
{
    return node->Type == END_DEVICE_PATH;
}

inline bool DpIsEndOfPath(DpView node)
{
    return DpIsEndType(node) && node->SubType == END_ENTIRE_SUBTYPE;
}

// The nodes before the end of the path: for (DpView node : DpNodes(path)). A null path has none,
// and a node shorter than its header ends the walk.
class DpNodes {
public:
    explicit DpNodes(DpView path) : node_(path) {}

    DpNodes begin() const { return *this; }
    std::nullptr_t end() const { return nullptr; }
    bool operator==(std::nullptr_t) const
    {
        return !node_ || DpIsEndOfPath(node_) || node_->Length < sizeof(*node_);
    }
    DpView operator*() const { return node_; }
    void operator++() { node_ = DpNextNode(node_); }

private:
    DpView node_;
};

// Whether the node is of NODE's type and subtype, however long it is.
template <typename NODE>
bool DpNodeIs(DpView node)
{
    return node && node->Type == NODE::kType && node->SubType == NODE::kSubType;
}

// Null for a node of another kind, or one too short for NODE's fields.
template <typename NODE>
const NODE* DpNodeAs(DpView node)
{
    return DpNodeIs<NODE>(node) && node->Length >= sizeof(NODE)
               ? reinterpret_cast<const NODE*>(node)
               : nullptr;
}

// The first node that DpNodeAs accepts.
template <typename NODE>
const NODE* DpFindNode(DpView path)
{
    for (DpView node : DpNodes(path)) {
        if (const NODE* found = DpNodeAs<NODE>(node))
            return found;
    }
    return nullptr;
}

// What follows the fixed fields: a name, a URI, a vendor's data.
template <typename NODE>
Bytes DpNodeData(const NODE& node)
{
    return BytesAt(&node + 1, node.Header.Length - sizeof(NODE));
}

// PCI_DEVICE_PATH node = {.Header = DpHeaderOf<PCI_DEVICE_PATH>(), .Device = 3};
template <typename NODE>
constexpr EFI_DEVICE_PATH_PROTOCOL DpHeaderOf()
{
    return {NODE::kType, NODE::kSubType, sizeof(NODE)};
}

// A path of one node: `fixed`, which begins with a header, then `data`. Null without memory or
// when the node would be too long.
DpOwner DpOfNode(Bytes fixed, Bytes data = {});

// The file's name for a firmware-file node, else null.
const EFI_GUID* DpFvFileGuid(DpView node);

// The part of a MAC node's address that the interface uses: six bytes on Ethernet, which a type of
// 0 also stands for, and the whole field on any other network.
Bytes DpMacAddressBytes(const MAC_ADDRESS_DEVICE_PATH& node);

// Whether the path ends within `maxBytes` (0 sets no limit), every node has room for its header
// and every file name is terminated. Test any path from outside before walking it.
bool DpIsValid(DpView path, size_t maxBytes = 0);

// The path that `bytes` begin with, or null unless it is valid.
inline DpView DpFromBytes(Bytes bytes)
{
    const auto* path = reinterpret_cast<DpView>(bytes.data());
    return !bytes.empty() && DpIsValid(path, bytes.size()) ? path : nullptr;
}

// With the end node; 0 for a path that is null or not valid.
size_t DpByteSize(DpView path);

inline Bytes DpBytes(DpView path)
{
    return BytesAt(path, DpByteSize(path));
}

inline bool DpEqual(DpView a, DpView b)
{
    return BytesEqual(DpBytes(a), DpBytes(b));
}

// Without the end node; empty for a path that is null or not valid.
inline Bytes DpNodeBytes(DpView path)
{
    const Bytes bytes = DpBytes(path);
    return bytes.empty() ? bytes : bytes.first(bytes.size() - sizeof(kEndOfPath));
}

// The nodes of `path` before `node`.
inline Bytes DpBytesBefore(DpView path, DpView node)
{
    return BytesAt(path, AddressOf(node) - AddressOf(path));
}

inline bool DpStartsWith(DpView path, Bytes nodes)
{
    const Bytes bytes = DpNodeBytes(path);
    return bytes.size() >= nodes.size() && BytesEqual(bytes.first(nodes.size()), nodes);
}

// A copy of the nodes before `node`, as a path; null without memory.
DpOwner DpCutBefore(DpView path, DpView node);
