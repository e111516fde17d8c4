// Descriptions of images, drivers and device paths.
#include "base/dxe/device_path.h"
#include "base/pdb_path.h"
#include "shell/support/handle_numbers.h"
#include "shell/support/image_names.h"
#include "shell/support/protocol_dumpers.h"
#include "uefi/protocol/bus_specific_driver_override.h"
#include "uefi/protocol/debug_support.h"
#include "uefi/protocol/supported_efi_version.h"

namespace shell {
namespace {

using handle_parsing::Msg;

constexpr const char* kMemoryTypeNames[] = {
    "EfiReservedMemoryType",
    "EfiLoaderCode",
    "EfiLoaderData",
    "EfiBootServicesCode",
    "EfiBootServicesData",
    "EfiRuntimeServicesCode",
    "EfiRuntimeServicesData",
    "EfiConventionalMemory",
    "EfiUnusableMemory",
    "EfiACPIReclaimMemory",
    "EfiACPIMemoryNVS",
    "EfiMemoryMappedIO",
    "EfiMemoryMappedIOPortSpace",
    "EfiPalCode",
    nullptr,
    nullptr,
    "EfiMaxMemoryType",
};

struct INSTRUCTION_SET_NAME {
    EFI_INSTRUCTION_SET_ARCHITECTURE Isa;
    const char* Name;
};

constexpr INSTRUCTION_SET_NAME kInstructionSets[] = {
    {IsaIa32, "IA-32"}, {IsaIpf, "IPF"}, {IsaEbc, "EBC"}};

const char* MemoryTypeName(uint32_t type)
{
    return type < std::size(kMemoryTypeNames) ? kMemoryTypeNames[type] : nullptr;
}

// The short form keeps the path's end, where devices differ.
WideString DevicePathDisplayText(DpView path, bool verbose)
{
    constexpr size_t kMaxShortLength = 30;
    constexpr WideView kEllipsis = u"..";
    if (!path)
        return {};
    WideString text = DpToText(path, true, true);
    if (verbose)
        text.Insert(0, u"  ");
    else if (text.Length() > kMaxShortLength)
        text.Replace(0, text.Length() - kMaxShortLength + kEllipsis.size(), kEllipsis);
    return text;
}

} // namespace

WideString DumpLoadedImage(EFI_HANDLE handle, bool verbose)
{
    const auto* image = ProtocolOn<EFI_LOADED_IMAGE_PROTOCOL>(handle);
    if (!image || !verbose)
        return ImageDisplayName(handle);

    WideString text;
    if (const WideString name = ImageNameFromFirmwareVolume(*image))
        AppendMessage(text, Msg::ImageName, name);

    const WideString path = ImageFilePathText(handle);
    const char* debugPath = FindImagePdbPath(BytesAt(image->ImageBase, image->ImageSize));
    const char* codeType = MemoryTypeName(image->ImageCodeType);
    const char* dataType = MemoryTypeName(image->ImageDataType);
    if (path && debugPath && codeType && dataType) {
        AppendMessage(text, Msg::ImageDetails, image->Revision, image->ParentHandle,
                      image->SystemTable, image->DeviceHandle, path, debugPath,
                      image->LoadOptionsSize, image->LoadOptions, image->ImageBase,
                      image->ImageSize, codeType, dataType, image->Unload);
    }
    return text;
}

WideString DumpDevicePath(EFI_HANDLE handle, bool verbose)
{
    return DevicePathDisplayText(DpOfHandle(handle), verbose);
}

WideString DumpImageDevicePath(EFI_HANDLE handle, bool verbose)
{
    return DevicePathDisplayText(
        ProtocolOn<EFI_DEVICE_PATH_PROTOCOL>(handle, gLoadedImageDevicePathProtocolGuid), verbose);
}

WideString DumpDriverOverride(EFI_HANDLE handle, bool verbose)
{
    auto* preferred = ProtocolOn<EFI_BUS_SPECIFIC_DRIVER_OVERRIDE_PROTOCOL>(handle);
    if (!preferred || !verbose)
        return {};
    WideString text;
    EFI_HANDLE image = nullptr;
    while (text && !IsError(preferred->GetDriver(preferred, &image)) &&
           HasProtocol(image, gLoadedImageProtocolGuid))
        AppendMessage(text, Msg::OverrideDriver, HandleToNumber(image), ImageFilePathText(image));
    return text;
}

WideString DumpEfiVersion(EFI_HANDLE handle, bool)
{
    const auto* version = ProtocolOn<EFI_DRIVER_SUPPORTED_EFI_VERSION_PROTOCOL>(handle);
    return version ? Format("0x%08x", version->FirmwareVersion) : WideString();
}

WideString DumpDebugSupport(EFI_HANDLE handle, bool verbose)
{
    const auto* support = ProtocolOn<EFI_DEBUG_SUPPORT_PROTOCOL>(handle);
    if (!support || !verbose)
        return {};
    for (const INSTRUCTION_SET_NAME& set : kInstructionSets) {
        if (set.Isa == support->Isa)
            return FormatMessage(Msg::InstructionSet, set.Name);
    }
    return FormatMessage(Msg::UnknownInstructionSet, Format("%x", support->Isa));
}

} // namespace shell
