#include "network/httpboot/image_kind.h"

#include "base/dxe/protocol.h"
#include "uefi/protocol/ram_disk.h"

namespace httpboot {
namespace {

constexpr struct {
    IMAGE_KIND Kind;
    NarrowView ContentType;
    NarrowView Suffix;
} kImageKinds[] = {
    {IMAGE_KIND::Efi, "application/efi", ".efi"},
    {IMAGE_KIND::Cd, "application/vnd.efi-iso", ".iso"},
    {IMAGE_KIND::Disk, "application/vnd.efi-img", ".img"},
};

bool EndsWithNoCase(NarrowView text, NarrowView suffix)
{
    return text.size() >= suffix.size() &&
           NarrowCompareNoCase(text.substr(text.size() - suffix.size()), suffix) == 0;
}

} // namespace

Result<IMAGE_KIND> DetermineImageKind(const URL_PARSE_RESULT& url, Headers headers)
{
    const NarrowView contentType = LookupHeader(headers, "Content-Type").value_or("");
    for (const auto& entry : kImageKinds) {
        if (NarrowCompareNoCase(contentType, entry.ContentType) == 0)
            return entry.Kind;
    }
    const NarrowString path = TRY(UrlPath(url));
    for (const auto& entry : kImageKinds) {
        if (EndsWithNoCase(path, entry.Suffix))
            return entry.Kind;
    }
    return EFI_NOT_FOUND;
}

EFI_STATUS RegisterImageAsRamDisk(Bytes image, IMAGE_KIND kind, DpView parent)
{
    auto* ramDisks = TRY(Require(LocateProtocolOrNull<EFI_RAM_DISK_PROTOCOL>(), EFI_NOT_FOUND));
    const EFI_GUID& type = kind == IMAGE_KIND::Cd ? gVirtualCdGuid : gVirtualDiskGuid;
    EFI_DEVICE_PATH_PROTOCOL* path = nullptr;
    TRY(ramDisks->Register(AddressOf(image.data()), image.size(), &type, parent, &path));
    PoolRelease(path);
    return EFI_SUCCESS;
}

} // namespace httpboot
