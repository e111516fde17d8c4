// Descriptions of what an adapter reports about its firmware and its network side.
#include "base/byte_reader.h"
#include "shell/support/protocol_dumpers.h"
#include "shell/support/protocol_names.h"
#include "uefi/protocol/adapter_information.h"
#include "uefi/protocol/firmware_management.h"

namespace shell {
namespace {

using handle_parsing::Msg;

// By their bit numbers.
constexpr const char* kImageAttributeNames[] = {"IMAGE_UPDATABLE", "RESET_REQUIRED",
                                                "AUTHENTICATION_REQUIRED", "IN_USE", "UEFI_IMAGE"};

WideString AttributesText(const EFI_FIRMWARE_IMAGE_DESCRIPTOR& image)
{
    if (image.AttributesSupported == 0)
        return WideString(u"None");
    WideString text(u"(");
    for (unsigned bit = 0; bit < std::size(kImageAttributeNames); bit++) {
        if (BitField(image.AttributesSetting, bit, 1))
            AppendFormat(text, " IMAGE_ATTRIBUTE_%a", kImageAttributeNames[bit]);
    }
    text.Append(u" )");
    return text;
}

void AppendImageInfo(WideString& text, size_t number, const EFI_FIRMWARE_IMAGE_DESCRIPTOR& image,
                     uint32_t version)
{
    AppendMessage(text, Msg::ImageInfoVersion1, number, image.ImageIndex, image.ImageTypeId,
                  image.ImageId, image.ImageIdName, image.Version, image.VersionName, image.Size,
                  image.AttributesSupported, AttributesText(image), image.Compatibilities);
    if (version != 1)
        AppendMessage(text, Msg::ImageInfoVersion2, image.LowestSupportedImageVersion);
    if (version != 1 && version != 2)
        AppendMessage(text, Msg::ImageInfoVersion3, image.LastAttemptVersion,
                      image.LastAttemptStatus, image.HardwareInstance);
}

// As many as the bytes really hold. What an older version lacks reads as zero.
Result<Array<EFI_FIRMWARE_IMAGE_DESCRIPTOR>> ReadDescriptors(Bytes info, size_t count,
                                                             size_t stride)
{
    constexpr size_t kSmallestDescriptor =
        offsetof(EFI_FIRMWARE_IMAGE_DESCRIPTOR, LowestSupportedImageVersion);
    Array<EFI_FIRMWARE_IMAGE_DESCRIPTOR> images;
    TRY(Allocated(
        images.Resize(stride < kSmallestDescriptor ? 0 : std::min(count, info.size() / stride))));
    for (size_t i = 0; i < images.Size(); i++)
        CopyBytes(MutableBytesOf(images[i]), info.subspan(i * stride, stride));
    return images;
}

bool ImageIdsClash(std::span<const EFI_FIRMWARE_IMAGE_DESCRIPTOR> images)
{
    bool indexed = false;
    bool repeated = false;
    for (size_t i = 0; i < images.size(); i++) {
        indexed = indexed || images[i].ImageIndex != 0;
        for (const EFI_FIRMWARE_IMAGE_DESCRIPTOR& earlier : images.first(i))
            repeated = repeated || earlier.ImageId == images[i].ImageId;
    }
    return indexed && repeated;
}

void AppendMediaState(WideString& text, Bytes block)
{
    const auto state = LoadUnaligned<EFI_STATUS>(block.data());
    AppendMessage(text, Msg::MediaState, state, state);
}

// For the blocks that are shown byte by byte.
template <Msg Format, size_t Count>
void AppendBytes(WideString& text, Bytes block)
{
    [&]<size_t... Index>(std::index_sequence<Index...>)
    {
        AppendMessage(text, Format, block[Index]...);
    }
    (std::make_index_sequence<Count>());
}

struct INFORMATION_TYPE {
    EFI_GUID Guid;
    const char* Name;
    size_t Size;
    void (*Append)(WideString& text, Bytes block);
};

template <Msg Format, size_t Count>
constexpr INFORMATION_TYPE BytesType(const EFI_GUID& guid, const char* name)
{
    return {guid, name, Count, AppendBytes<Format, Count>};
}

constexpr INFORMATION_TYPE kInformationTypes[] = {
    {gAdapterInfoMediaStateGuid, "gEfiAdapterInfoMediaStateGuid", sizeof(EFI_STATUS),
     AppendMediaState},
    BytesType<Msg::NetworkBoot, 8>(gAdapterInfoNetworkBootGuid, "gEfiAdapterInfoNetworkBootGuid"),
    BytesType<Msg::SanMacAddress, 6>(gAdapterInfoSanMacAddressGuid,
                                     "gEfiAdapterInfoSanMacAddressGuid"),
    BytesType<Msg::UndiIpv6Support, 1>(gAdapterInfoUndiIpv6SupportGuid,
                                       "gEfiAdapterInfoUndiIpv6SupportGuid"),
};

void AppendInformation(WideString& text, EFI_ADAPTER_INFORMATION_PROTOCOL& adapter,
                       const EFI_GUID& guid)
{
    const INFORMATION_TYPE* type =
        std::find_if(std::begin(kInformationTypes), std::end(kInformationTypes),
                     [&guid](const INFORMATION_TYPE& row) { return row.Guid == guid; });
    const bool known = type != std::end(kInformationTypes);
    const WideString name = known ? Widen(type->Name) : ProtocolNameOfGuid(guid);
    AppendMessage(text, Msg::AdapterTypeName, name ? name.CStr() : u"UnknownInfoType");
    if (!name)
        return;

    void* block = nullptr;
    size_t size = 0;
    const EFI_STATUS status = adapter.GetInformation(&adapter, &guid, &block, &size);
    if (IsError(status))
        return AppendMessage(text, Msg::NoAdapterInformation, status);
    const PoolPtr<void> owner(block);
    if (!known)
        AppendMessage(text, Msg::UnknownAdapterType, guid);
    else if (size < type->Size)
        AppendMessage(text, Msg::NoAdapterInformation, EFI_BAD_BUFFER_SIZE);
    else
        type->Append(text, BytesAt(block, size));
}

} // namespace

WideString DumpFirmwareManagement(EFI_HANDLE handle, bool verbose)
{
    if (!verbose)
        return WideString(u"FirmwareManagement");
    auto* management = ProtocolOn<EFI_FIRMWARE_MANAGEMENT_PROTOCOL>(handle);
    if (!management)
        return {};

    uint32_t version = 0;
    uint8_t count = 0;
    size_t stride = 0;
    uint32_t packageVersion = 0;
    char16_t* packageName = nullptr;
    const auto info = FetchIntoPool([&](size_t* size, void* buffer) {
        *size = buffer ? *size : 1; // some drivers refuse a size of 0
        return management->GetImageInfo(management, size, buffer, &version, &count, &stride,
                                        &packageVersion, &packageName);
    });
    const PoolPtr<char16_t> nameOwner(packageName);
    if (!info || version > EFI_FIRMWARE_IMAGE_DESCRIPTOR_VERSION)
        return {};
    const auto images = ReadDescriptors(info->Span(), count, stride);
    if (!images)
        return {};

    WideString text = FormatMessage(Msg::ImageInfoSize, info->Size());
    AppendMessage(text, Msg::DescriptorVersion, version);
    AppendMessage(text, Msg::DescriptorCount, count);
    AppendMessage(text, Msg::DescriptorSize, stride);
    AppendMessage(text, Msg::PackageVersion, packageVersion);
    AppendMessage(text, Msg::PackageVersionName, packageName);
    for (size_t i = 0; i < images->Size(); i++)
        AppendImageInfo(text, i, (*images)[i], version);
    if (ImageIdsClash(images->Span()))
        AppendMessage(text, Msg::ImageIdNotUnique);
    return text;
}

WideString DumpAdapterInformation(EFI_HANDLE handle, bool verbose)
{
    if (!verbose)
        return WideString(u"AdapterInfo");
    auto* adapter = ProtocolOn<EFI_ADAPTER_INFORMATION_PROTOCOL>(handle);
    if (!adapter)
        return {};

    EFI_GUID* guids = nullptr;
    size_t count = 0;
    const EFI_STATUS status = adapter->GetSupportedTypes(adapter, &guids, &count);
    if (IsError(status))
        return FormatMessage(Msg::NoAdapterTypes, status);

    WideString text = FormatMessage(Msg::AdapterTypes);
    size_t number = 0;
    for (const EFI_GUID& guid : PoolArray<EFI_GUID>::Adopt(guids, count)) {
        AppendMessage(text, Msg::AdapterType, ++number, guid);
        AppendInformation(text, *adapter, guid);
    }
    return text;
}

} // namespace shell
