#include "base/dxe/device_path.h"

#include "uefi/protocol/device_path_text.h"
#include "uefi/protocol/device_path_utilities.h"

namespace {

using UTILITIES = EFI_DEVICE_PATH_UTILITIES_PROTOCOL;

template <auto Member, typename... ARGUMENTS>
DpOwner Build(ARGUMENTS... arguments)
{
    const auto* utilities = KeptProtocol<UTILITIES>();
    return DpOwner(utilities ? (utilities->*Member)(arguments...) : nullptr);
}

} // namespace

DpOwner DpClone(DpView path)
{
    return Build<&UTILITIES::DuplicateDevicePath>(path);
}

DpOwner DpConcat(DpView first, DpView second)
{
    return Build<&UTILITIES::AppendDevicePath>(first, second);
}

DpOwner DpAppendNode(DpView path, DpView node)
{
    return Build<&UTILITIES::AppendDeviceNode>(path, node);
}

DpOwner DpAppendInstance(DpView path, DpView instance)
{
    return Build<&UTILITIES::AppendDevicePathInstance>(path, instance);
}

DpOwner DpNextInstance(DpView& path)
{
    size_t size = 0;
    return Build<&UTILITIES::GetNextDevicePathInstance>(&path, &size);
}

DpOwner DpForFileName(EFI_HANDLE device, const char16_t* fileName)
{
    DpOwner file = DpOfNode(BytesOf(DpHeaderOf<FILE_PATH_DEVICE_PATH>()),
                            BytesAt(fileName, WideSize(fileName)));
    if (!file || !device)
        return file;
    return DpConcat(DpOfHandle(device), file.get());
}

WideString DpToText(DpView path, bool displayOnly, bool allowShortcuts)
{
    const auto* converter = KeptProtocol<EFI_DEVICE_PATH_TO_TEXT_PROTOCOL>();
    return WideString::Adopt(
        converter ? converter->ConvertDevicePathToText(path, displayOnly, allowShortcuts)
                  : nullptr);
}

DpOwner TextToDp(const char16_t* text)
{
    const auto* converter = KeptProtocol<EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL>();
    return DpOwner(converter ? converter->ConvertTextToDevicePath(text) : nullptr);
}
