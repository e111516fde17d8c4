// A mounted FAT volume: its table, the nodes that are in memory, and its label.
#pragma once

#include "standin/storage/fat/node.h"

namespace standin::storage::fat {

class Volume;

struct VOLUME_RELEASER {
    void operator()(Volume* volume) const;
};

// The driver and each open handle hold one. The volume is freed with the last.
using VolumeRef = std::unique_ptr<Volume, VOLUME_RELEASER>;

class Volume {
public:
    // Reads no more than the boot sector.
    static Result<VolumeRef> Mount(const Disk& disk);

    Volume(const Disk& disk, const GEOMETRY& geometry) : table_(disk, geometry) {}
    ~Volume();

    VolumeRef Share();
    void Release();

    // Flushes, and then lets go of the disk. Handles that are still open may only be closed.
    void Unmount();
    bool IsMounted() const { return isMounted_; }

    const GEOMETRY& Geometry() const { return table_.Geometry(); }
    const Disk& Medium() const { return table_.Medium(); }
    bool IsReadOnly() const { return Medium().Media().ReadOnly; }
    Table& AllocationTable() { return table_; }
    Node& Root() const { return *root_; }

    Result<Name> Label();
    EFI_STATUS SetLabel(WideView label);

    // Leaves a consistent volume on the disk. What fails is tried again the next time.
    EFI_STATUS Flush();

    // For the nodes.
    Result<NodeRef> NewNode(const ENTRY& entry);
    EFI_STATUS CommitLater(Node& node) { return Allocated(changed_.Append(node.Share())); }
    void Retire(Node& node);
    void Wake(Node& node) { idle_.Remove(node); }

    // Frees the nodes that nobody uses, but for the directories that were used last.
    void Tidy(size_t directoriesToKeep = kCachedDirectories);

private:
    static constexpr size_t kCachedDirectories = 16;

    EFI_STATUS SetLabelInRoot(const ShortName& label, bool isEmpty);
    EFI_STATUS SetLabelInBootSectors(const ShortName& label);

    Table table_;
    NodeRef root_;
    Array<NodeRef> changed_;
    List<&Node::IdleLink> idle_; // the first to be freed first
    size_t users_ = 0;
    bool isMounted_ = true;
};

} // namespace standin::storage::fat
