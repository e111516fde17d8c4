// Expanding an option's path, which may name only a device or only the end of a path, into the
// full paths of files that it could mean.
#pragma once

#include "base/dxe/device_path.h"
#include "base/function_ref.h"

namespace boot {

// What a search came across and could not offer, for its caller to tell why it found nothing.
struct SEARCH_NOTES {
    uint64_t UnaffordableSize = 0; // of a file that there was no memory for
    bool FoundUnbootable = false;  // a file, or a downloaded disk, that held no fitting image
};

// Is offered each full path in turn, which it may keep no longer than the call, and ends the search
// by giving true. Notes, if it keeps them, hear of what was not offered.
class PathVisitor {
public:
    template <typename CALLABLE>
        requires(!std::is_same_v<CALLABLE, PathVisitor>)
    PathVisitor(const CALLABLE& accept, SEARCH_NOTES* notes = nullptr)
        : accept_(accept), notes_(notes)
    {}

    bool operator()(DpView fullPath) const { return accept_(fullPath); }
    void NoteUnaffordable(uint64_t size) const;
    void NoteUnbootable() const;

private:
    FunctionRef<bool(DpView fullPath)> accept_;
    SEARCH_NOTES* notes_;
};

// Says whether `accept` took a path. Connects what the search needs, and may download a disk: that
// lasts beyond the call only if a path on it was taken (see downloaded_disk.h).
bool ExpandShortFormPath(DpView path, PathVisitor accept);

// Offers the default boot file of each file system on the device.
bool ExpandToDefaultBootFile(DpView device, PathVisitor accept);

// The device that holds what the path names, among what is connected, as the expansion finds it
// but with nothing connected, written or downloaded, and no file's contents read: the partition of
// a hard-drive short form, the first file system that has the file of a file path alone. Any other
// path, and one that nothing holds, is its own device. The view lasts as long as the device's
// handle or the path.
DpView DeviceHolding(DpView path);

// The first full path of `device` followed by `rest`, or null.
DpOwner FirstExpansion(DpView device, DpView rest);

// The kinds of short form that have files of their own.
DpOwner ExpandPartitionShortForm(DpView path);
bool ExpandUsbShortForm(DpView path, DpView usbNode, PathVisitor accept);
bool ExpandUriShortForm(DpView path, PathVisitor accept);
bool ExpandLoadFileShortForm(DpView path, PathVisitor accept);

// The connected partition that ExpandPartitionShortForm would come to first, or null. It reads what
// the expansion remembers, and writes nothing.
DpView FindPartition(DpView path);

// Whether the path leads to the setup screens' own file.
bool IsBootManagerMenuPath(DpView path);

inline constexpr EFI_GUID gBootManagerMenuFileGuid = "462caa21-7614-4503-836e-8ab6f4662331"_guid;

// The path of a file in whichever firmware volume has it, this image's own first; or null.
DpOwner FindFirmwareFile(const EFI_GUID& file);

} // namespace boot
