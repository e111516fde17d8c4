// A boot volume, with its files, sections, expressions and inner volumes, through the whole PEI
// phase. The images in it are loaded but never run.
#include "pei/foundation/image_loader.h"
#include "tests/support/pei/pei_machine.h"
#include "uefi/ppi/security2.h"

namespace {

constexpr EFI_PEI_SECURITY2_PPI kRefusesPeims = {[](auto, auto, auto, auto,
                                                    EFI_PEI_FILE_HANDLE file, bool* defer) {
    *defer = InvokeGetFileInfo(file).ValueOr({}).FileType != EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE;
    return EFI_SUCCESS;
}};

void LoadEveryFile()
{
    for (size_t index = 0; const Result<EFI_PEI_FV_HANDLE> volume = InvokeFindNextVolume(index);
         index++) {
        EFI_PEI_FILE_HANDLE file = nullptr;
        while ((file = InvokeFindNextFile(EFI_FV_FILETYPE_ALL, *volume, file).ValueOr(nullptr)))
            std::ignore = pei::LoadPeimImage(file, pei::PEIM_STATE::NotDispatched);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The platform vouches for the length of the boot volume, and for nothing else.
    Blob volume(data, data + size);
    auto* header = OverlayAt<EFI_FIRMWARE_VOLUME_HEADER>(volume);
    if (!header)
        return 0;
    header->FvLength = size;

    // A shadowed foundation would be run.
    PeiMachine machine;
    machine.Settings.ShadowOnBoot = false;
    static constexpr EFI_PEI_NOTIFY_DESCRIPTOR kInstallsMemory =
        DescribeNotify(gSecurity2PpiGuid, [](auto, auto, auto) {
            const Bytes memory = ThePeiMachine().Memory;
            return InvokeInstallPeiMemory(AddressOf(memory.data()), memory.size());
        });
    machine.SecPpis = {DescribePpi(kRefusesPeims),
                       std::bit_cast<EFI_PEI_PPI_DESCRIPTOR>(kInstallsMemory)};
    machine.Boot(volume, LoadEveryFile);
    return 0;
}
