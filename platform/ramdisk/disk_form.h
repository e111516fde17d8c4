// The setup form that creates disks, empty or from a file, and removes them.
#pragma once

#include "base/dxe/file.h"
#include "base/hii/form_driver.h"
#include "base/hii/row_texts.h"
#include "platform/ramdisk/disks_form.h"

namespace ramdisk {

class RAM_DISK_CONFIG final : public FormDriver {
public:
    constexpr RAM_DISK_CONFIG() : FormDriver(gFormSet) {}

    EFI_STATUS InstallRamDiskForm() { return Publish({.VendorGuid = gFormSetGuid}); }
    EFI_STATUS RemoveRamDiskForm();

private:
    static constexpr uint64_t kDefaultSize = 0x1000;

    EFI_STATUS OnQuestion(const FORM_EVENT& event) override;
    EFI_STATUS OnRetrieve(const FORM_EVENT& event);
    void OnChanged(const FORM_EVENT& event);

    void CreateFromPickedFile();
    bool CreateRamDiskFromForm(uint64_t size, const File* contents);
    EFI_STATUS RefreshRamDiskList();

    uint64_t size_ = kDefaultSize;
    bool inReservedMemory_ = false;
    RowTexts texts_;
};

} // namespace ramdisk
