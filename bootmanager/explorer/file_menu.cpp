#include "bootmanager/explorer/file_menu.h"

#include "base/byte_reader.h"
#include "base/format.h"
#include "bootmanager/explorer/texts.h"

namespace explorer {
namespace {

constexpr WideView kRoot = u"\\";
constexpr size_t kLongestVolumeText = 239;

WideString VolumeText(const File& root, EFI_HANDLE device)
{
    const Result<PoolArray<uint8_t>> block = root.InfoBytes(gFileSystemVolumeLabelGuid);
    const WideView found = block ? TextIn<char16_t>(block->Span()) : WideView();
    const WideString missing = found.empty()
                                   ? FetchHiiString(block ? Msg::NoVolumeLabel : Msg::NoVolumeInfo)
                                   : WideString();
    const WideView label = found.empty() ? missing.View() : found;
    WideString text = Concat(label, u", [", DpToText(DpOfHandle(device), false, true).View(), u"]");
    text.Truncate(kLongestVolumeText);
    return text;
}

bool FileMatchesFilter(WideView name, const char16_t* filter)
{
    const size_t dot = name.rfind(u'.');
    if (!filter || dot == WideView::npos || dot == 0)
        return true;
    const WideView extension = name.substr(dot);
    for (WideView rest = filter; !rest.empty(); rest.remove_prefix(1)) {
        if (WideStartsWithUpper(rest, extension))
            return true;
    }
    return false;
}

EFI_STATUS AddEntry(Array<FILE_MENU_ENTRY>& entries, WideString text, FILE_CONTEXT context)
{
    return Allocated(text && context.FileName &&
                     entries.Append({std::move(text), std::move(context)}));
}

} // namespace

Result<FILE_MENU> FileExplorerFindVolumes()
{
    FILE_MENU menu;
    for (EFI_HANDLE device : HandlesWith(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::kGuid)) {
        if (const Result<File> root = File::OpenVolume(device))
            TRY(AddEntry(menu.Entries, VolumeText(*root, device), {device, WideString(kRoot)}));
    }
    return menu;
}

Result<FILE_MENU> FileExplorerFindFiles(const FILE_CONTEXT& directory, const char16_t* filter)
{
    FILE_MENU menu = {{directory.Device, TRY(Allocated(directory.FileName.Clone()))}};
    const File root = TRY(File::OpenVolume(directory.Device));
    const File opened = TRY(root.Open(directory.FileName.CStr()));
    for (const bool directories : {true, false}) {
        opened.SetPosition(0);
        for (;;) {
            const Result<PoolPtr<EFI_FILE_INFO>> entry = opened.ReadEntry();
            if (entry.Status() == EFI_OUT_OF_RESOURCES)
                return EFI_OUT_OF_RESOURCES;
            if (!entry || !*entry)
                break;

            const WideView name = (*entry)->FileName;
            const bool isDir = (*entry)->Attribute & EFI_FILE_DIRECTORY;
            if (isDir == directories && (isDir || FileMatchesFilter(name, filter))) {
                TRY(AddEntry(
                    menu.Entries, isDir ? Concat(u"<", name, u">") : WideString(name),
                    {directory.Device, JoinAndCleanPath(directory.FileName, name), isDir}));
            }
        }
    }
    return menu;
}

Result<FILE_CONTEXT> DirectoryOfPath(DpView path)
{
    TRY(Require(DpIsValid(path), EFI_INVALID_PARAMETER));
    EFI_HANDLE device = TRY(LocateDevice(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::kGuid, path));
    WideString name(kRoot);
    for (DpView node : DpNodes(path)) {
        const auto* file = TRY(Require(DpNodeAs<FILE_PATH_DEVICE_PATH>(node), EFI_UNSUPPORTED));
        name = TRY(Allocated(JoinAndCleanPath(name, TextIn<char16_t>(DpNodeData(*file)))));
    }
    return FILE_CONTEXT{device, std::move(name)};
}

WideString JoinAndCleanPath(WideView directory, WideView name)
{
    const WideString joined = Concat(directory, kRoot, name);
    WideString path = joined ? WideString() : WideString::Missing();
    for (WideView rest = joined; !rest.empty();) {
        const WideView element = TakeField(rest, u'\\');
        if (element == u".." && !rest.empty())
            path.Truncate(path.View().rfind(u'\\'));
        else if (!element.empty() && (element != u"." || rest.empty()))
            path.Append(kRoot).Append(element);
    }
    if (path.IsEmpty())
        path.Append(kRoot);
    return path;
}

} // namespace explorer
