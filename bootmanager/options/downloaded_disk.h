// The RAM disk that a load-file driver makes of a downloaded image, in pages of the boot manager's.
#pragma once

#include "base/dxe/device_path.h"

namespace boot {

// The path up to a RAM disk that hangs directly below a load-file handle; null when it has none.
DpOwner RamDiskPathOf(DpView path);

// Destroys the disk when the scope ends: unregisters it and, if that succeeds, frees its pages.
class DownloadedDisk {
public:
    // `path` may be null.
    explicit DownloadedDisk(DpOwner path) : path_(std::move(path)) {}
    ~DownloadedDisk();

    DpView Path() const { return path_.get(); }

    // The pages that were set aside for the download. What the disk does not cover is freed.
    void TakeOver(Pages memory) const;

    void Keep() { path_.reset(); }

private:
    DpOwner path_;
};

} // namespace boot
