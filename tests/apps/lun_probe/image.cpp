// Works the first iSCSI disk through Block I/O, a MiB at a time. "read" reads all of it; "mirror"
// copies its first half over the second.
#include "base/byte_reader.h"
#include "base/driver/image_entry.h"
#include "base/dxe/device_path.h"
#include "uefi/protocol/block_io.h"
#include "uefi/protocol/loaded_image.h"

static Result<EFI_BLOCK_IO_PROTOCOL*> FindLun()
{
    for (EFI_HANDLE handle : HandlesWith(EFI_BLOCK_IO_PROTOCOL::kGuid)) {
        if (DpFindNode<ISCSI_DEVICE_PATH>(DpOfHandle(handle)))
            return ProtocolOn<EFI_BLOCK_IO_PROTOCOL>(handle);
    }
    return EFI_NOT_FOUND;
}

static EFI_STATUS Main()
{
    const auto* image = ProtocolOn<EFI_LOADED_IMAGE_PROTOCOL>(gImageHandle);
    const bool mirrors =
        TextIn<char16_t>(BytesAt(image->LoadOptions, image->LoadOptionsSize)).ends_with(u"mirror");
    EFI_BLOCK_IO_PROTOCOL* lun = TRY(FindLun());
    const EFI_BLOCK_IO_MEDIA& media = *lun->Media;
    const Pages buffer = TRY(Allocated(Pages::Allocate(PagesFor(kMiB))));

    const EFI_LBA end = (media.LastBlock + 1) / (mirrors ? 2 : 1);
    for (EFI_LBA lba = 0; lba < end; lba += kMiB / media.BlockSize) {
        TRY(lun->ReadBlocks(lun, media.MediaId, lba, kMiB, buffer.Data()));
        if (mirrors)
            TRY(lun->WriteBlocks(lun, media.MediaId, end + lba, kMiB, buffer.Data()));
    }
    return lun->FlushBlocks(lun);
}

const IMAGE_ENTRY_SETTINGS gImageEntrySettings = {.Entry = Main};
