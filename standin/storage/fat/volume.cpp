#include "standin/storage/fat/volume.h"

#include "standin/storage/fat/timestamp.h"

namespace standin::storage::fat {
namespace {

constexpr WideView kNoLabel = u"NO NAME"; // in the boot sector

bool IsWorthKeeping(const Node& node)
{
    return node.IsDirectory() && node.Parent();
}

} // namespace

void VOLUME_RELEASER::operator()(Volume* volume) const
{
    volume->Release();
}

Result<VolumeRef> Volume::Mount(const Disk& disk)
{
    const GEOMETRY geometry = TRY(ReadGeometry(disk));
    PoolPtr<Volume> volume = TRY(Allocated(PoolNew<Volume>(disk, geometry)));
    ENTRY root = {.Attributes = EFI_FILE_DIRECTORY};
    root.SetCluster(geometry.RootCluster);
    volume->root_ = TRY(volume->NewNode(root));
    return volume.release()->Share();
}

Volume::~Volume()
{
    changed_.Clear();
    root_.reset();
    Tidy(0);
}

VolumeRef Volume::Share()
{
    users_++;
    return VolumeRef(this);
}

void Volume::Release()
{
    if (--users_ == 0)
        POOL_DELETER()(this);
}

void Volume::Unmount()
{
    if (!IsError(Flush()))
        Medium().Flush();
    isMounted_ = false;
}

EFI_STATUS Volume::Flush()
{
    for (const NodeRef& node : changed_)
        TRY(node->WriteOut());
    TRY(table_.Flush());
    while (!changed_.IsEmpty()) {
        TRY(changed_.Back()->Commit());
        changed_.Truncate(changed_.Size() - 1);
    }
    return EFI_SUCCESS;
}

Result<NodeRef> Volume::NewNode(const ENTRY& entry)
{
    PoolPtr<Node> node = TRY(Allocated(PoolNew<Node>(*this, entry)));
    Retire(*node);
    return node.release()->Share();
}

void Volume::Retire(Node& node)
{
    if (IsWorthKeeping(node))
        idle_.InsertBack(node);
    else
        idle_.InsertFront(node);
}

// Freeing a node may retire its parent; a loop, unlike a recursion, copes with any depth.
void Volume::Tidy(size_t directoriesToKeep)
{
    while (Node* node = idle_.First()) {
        if (IsWorthKeeping(*node) && idle_.Count() <= directoriesToKeep)
            return;
        idle_.Remove(*node);
        POOL_DELETER()(node);
    }
}

Result<Name> Volume::Label()
{
    const Directory* root = TRY(root_->Contents());
    const std::optional<Slot> slot = root->FindLabel();
    return slot ? DecodeLabel(root->EntryAt(*slot).Name) : Name();
}

EFI_STATUS Volume::SetLabelInRoot(const ShortName& label, bool isEmpty)
{
    Directory* root = TRY(root_->Contents());
    const std::optional<Slot> slot = root->FindLabel();
    if (isEmpty)
        return slot ? root->Remove(*slot) : EFI_SUCCESS;
    ENTRY entry = NewEntry(kLabelAttribute);
    entry.Name = label;
    return slot ? root->Update(*slot, entry) : root->AddLabel(entry);
}

EFI_STATUS Volume::SetLabelInBootSectors(const ShortName& label)
{
    for (const uint64_t offset : Geometry().IdentityOffsets) {
        if (offset == 0)
            continue;
        VOLUME_IDENTITY identity = TRY(Medium().Read<VOLUME_IDENTITY>(offset));
        identity.Label = label;
        if (identity.Signature == VOLUME_IDENTITY::kSignature)
            TRY(Medium().Write(offset, BytesOf(identity)));
    }
    return EFI_SUCCESS;
}

EFI_STATUS Volume::SetLabel(WideView label)
{
    const ShortName stored =
        TRY(Require(EncodeLabel(label.empty() ? kNoLabel : label), EFI_INVALID_PARAMETER));
    TRY(SetLabelInRoot(stored, label.empty()));
    return SetLabelInBootSectors(stored);
}

} // namespace standin::storage::fat
