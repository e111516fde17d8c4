#include "standin/storage/fat/node.h"

#include "base/scope.h"
#include "standin/storage/fat/timestamp.h"
#include "standin/storage/fat/volume.h"

namespace standin::storage::fat {
namespace {

constexpr ShortName kDotName = {'.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
constexpr ShortName kDotDotName = {'.', '.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
constexpr Slot kDotDotSlot = 1;

} // namespace

void NODE_RELEASER::operator()(Node* node) const
{
    node->Release();
}

Node::Node(Volume& volume, const ENTRY& entry)
    : volume_(volume), entry_(entry), chain_(volume.AllocationTable())
{}

Node::~Node()
{
    Detach();
}

NodeRef Node::Share()
{
    if (users_++ == 0)
        volume_.Wake(*this);
    return NodeRef(this);
}

void Node::Release()
{
    if (--users_ == 0)
        volume_.Retire(*this);
}

void Node::Attach(Node& parent, Slot slot)
{
    NodeRef newParent = parent.Share();
    Detach();
    parent_ = std::move(newParent);
    slot_ = slot;
    parent.children_[slot] = this;
}

void Node::Detach()
{
    if (parent_)
        parent_->children_[slot_] = nullptr;
    parent_.reset();
}

Name Node::OwnName() const
{
    if (parent_)
        return parent_->contents_->NameAt(slot_);
    return {};
}

bool Node::IsWithin(const Node& directory) const
{
    const GEOMETRY& geometry = volume_.Geometry();
    for (const Node* node = this; node; node = node->Parent()) {
        if (geometry.ClusterOf(node->entry_) == geometry.ClusterOf(directory.entry_))
            return true;
    }
    return false;
}

EFI_STATUS Node::LoadChain()
{
    if (chainIsLoaded_)
        return EFI_SUCCESS;
    if (IsRoot() && !volume_.Geometry().IsFat32())
        chain_.LoadFixedRoot();
    else
        TRY(chain_.Load(volume_.Geometry().ClusterOf(entry_)));
    chainIsLoaded_ = IsDirectory() || entry_.Size <= chain_.Capacity();
    return Require(chainIsLoaded_, EFI_VOLUME_CORRUPTED);
}

Result<Directory*> Node::Contents()
{
    if (contents_)
        return contents_.get();
    TRY(Require(IsDirectory(), EFI_NOT_FOUND));

    // A directory that is its own ancestor would lead a walk of the tree on for ever.
    TRY(Require(!parent_ || !parent_->IsWithin(*this), EFI_VOLUME_CORRUPTED));
    TRY(LoadChain());
    PoolPtr<Directory> contents =
        TRY(Allocated(PoolNew<Directory>(volume_.AllocationTable(), chain_)));
    TRY(contents->Load());
    contents_ = std::move(contents);
    return contents_.get();
}

const ENTRY& Node::ChildEntry(Slot slot) const
{
    const Node* child = OpenChildAt(slot);
    return child ? child->entry_ : contents_->EntryAt(slot);
}

EFI_STATUS Node::MakeRoomForChild(Slot slot)
{
    return Allocated(slot < children_.Size() || children_.Resize(slot + 1));
}

Result<NodeRef> Node::Child(WideView name)
{
    const Directory* contents = TRY(Contents());
    const Slot slot = TRY(Require(contents->Find(name), EFI_NOT_FOUND));
    if (Node* child = OpenChildAt(slot))
        return child->Share();

    TRY(MakeRoomForChild(slot));
    NodeRef child = TRY(volume_.NewNode(contents->EntryAt(slot)));
    child->Attach(*this, slot);
    return child;
}

// Leaves room to attach the child.
Result<Slot> Node::AddEntry(WideView name, const ENTRY& entry)
{
    Directory* contents = TRY(Contents());
    const Slot slot = TRY(contents->Add(name, entry));
    Deferred remove([&] { contents->Remove(slot); });
    TRY(MakeRoomForChild(slot));
    remove.Dismiss();
    return slot;
}

// Even on FAT32, the root goes by 0 there.
Cluster Node::ClusterForDotDot() const
{
    return IsRoot() ? kNoCluster : volume_.Geometry().ClusterOf(entry_);
}

EFI_STATUS Node::StartDirectory(const Node& parent)
{
    const uint32_t size = volume_.Geometry().ClusterSize;
    const PoolArray<ENTRY> slots = TRY(Allocated(PoolArray<ENTRY>::Allocate(size / sizeof(ENTRY))));
    TRY(chain_.Grow(size));
    entry_.SetCluster(chain_.First());

    ENTRY dot = entry_;
    dot.Name = kDotName;
    dot.Attributes = EFI_FILE_DIRECTORY;
    slots[0] = dot;
    dot.Name = kDotDotName;
    dot.SetCluster(parent.ClusterForDotDot());
    slots[kDotDotSlot] = dot;
    TRY(chain_.Write(0, BytesOf(slots)));
    return volume_.Flush();
}

Result<NodeRef> Node::CreateChild(WideView name, uint8_t attributes)
{
    NodeRef child = TRY(volume_.NewNode(NewEntry(attributes)));
    child->chainIsLoaded_ = true;
    Deferred giveBack([&] {
        child->chain_.Shrink(0);
        volume_.Flush();
    });
    if (child->IsDirectory())
        TRY(child->StartDirectory(*this));
    const Slot slot = TRY(AddEntry(name, child->entry_));
    giveBack.Dismiss();

    child->entry_ = contents_->EntryAt(slot);
    child->Attach(*this, slot);
    return child;
}

Result<size_t> Node::Read(uint64_t offset, MutableBytes buffer)
{
    TRY(Require(offset <= entry_.Size, EFI_DEVICE_ERROR));
    TRY(LoadChain());
    const size_t size = std::min<uint64_t>(buffer.size(), entry_.Size - offset);
    TRY(chain_.Read(offset, buffer.first(size)));
    return size;
}

// The clock is slow to read, so a run of writes has the time of its first.
EFI_STATUS Node::NoteChange()
{
    if (isChanged_)
        return EFI_SUCCESS;
    TRY(volume_.CommitLater(*this));
    isChanged_ = true;
    MarkWritten(entry_);
    return EFI_SUCCESS;
}

EFI_STATUS Node::Commit()
{
    if (parent_)
        TRY(parent_->contents_->Update(slot_, entry_));
    isChanged_ = false;
    return EFI_SUCCESS;
}

EFI_STATUS Node::Write(uint64_t offset, Bytes data)
{
    TRY(Require(FitsWithin(offset, data.size(), kMaxFileSize), EFI_VOLUME_FULL));
    TRY(LoadChain());
    const uint64_t end = offset + data.size();
    Deferred giveBack([&, capacity = chain_.Capacity()] { chain_.Shrink(capacity); });
    TRY(chain_.Grow(end));
    TRY(NoteChange());
    if (offset > entry_.Size)
        TRY(chain_.ClearLater(entry_.Size, offset - entry_.Size));
    TRY(chain_.WriteLater(offset, data));
    giveBack.Dismiss();

    entry_.Size = std::max<uint64_t>(entry_.Size, end);
    entry_.SetCluster(chain_.First());
    return EFI_SUCCESS;
}

EFI_STATUS Node::Resize(uint64_t size)
{
    if (size > entry_.Size)
        return Write(size, {});

    TRY(LoadChain());
    ENTRY shorter = entry_;
    shorter.Size = size;
    shorter.SetCluster(size > 0 ? chain_.First() : kNoCluster);
    MarkWritten(shorter);
    TRY(Rewrite(shorter));
    return chain_.Shrink(size);
}

EFI_STATUS Node::Rewrite(const ENTRY& entry)
{
    TRY(volume_.Flush());
    TRY(parent_->contents_->Update(slot_, entry));
    entry_ = entry;
    return EFI_SUCCESS;
}

EFI_STATUS Node::PointUpTo(const Node& parent)
{
    if (!IsDirectory())
        return EFI_SUCCESS;
    Directory* contents = TRY(Contents());
    ENTRY dotDot = contents->EntryAt(kDotDotSlot);
    TRY(Require(dotDot.Name == kDotDotName, EFI_VOLUME_CORRUPTED));
    dotDot.SetCluster(parent.ClusterForDotDot());
    return contents->Update(kDotDotSlot, dotDot);
}

// The new entry comes first, so that the file is never without one.
EFI_STATUS Node::MoveTo(Node& directory, WideView name)
{
    const Directory* target = TRY(directory.Contents());
    const std::optional<Slot> namesake = target->Find(name);
    if ((namesake && directory.OpenChildAt(*namesake) != this) ||
        (IsDirectory() && directory.IsWithin(*this)))
        return EFI_ACCESS_DENIED;

    TRY(volume_.Flush());
    const Slot slot = TRY(directory.AddEntry(name, entry_));
    Deferred undo([&] {
        directory.contents_->Remove(slot);
        PointUpTo(*parent_);
    });
    if (&directory != Parent())
        TRY(PointUpTo(directory));
    TRY(parent_->contents_->Remove(slot_));
    undo.Dismiss();

    entry_ = target->EntryAt(slot);
    Attach(directory, slot);
    return EFI_SUCCESS;
}

EFI_STATUS Node::Delete()
{
    TRY(Require(parent_ != nullptr, EFI_ACCESS_DENIED));
    if (IsDirectory()) {
        const Directory* contents = TRY(Contents());
        TRY(Require(contents->IsEmpty(), EFI_ACCESS_DENIED));
    }
    TRY(LoadChain());
    TRY(parent_->contents_->Remove(slot_));
    Detach();
    isDeleted_ = true;
    return chain_.Shrink(0);
}

} // namespace standin::storage::fat
