#include "shell/commands/standard/level2/paths.h"

#include "base/path.h"
#include "shell/support/collation.h"
#include "shell/support/text_edit.h"

namespace shell::level2 {
namespace {

Result<EFI_HANDLE> VolumeOf(WideView fullPath)
{
    const WideString mapping = TRY(Allocated(WideString(MappingOf(fullPath))));
    DpView device =
        TRY(Require(gShellProtocol->GetDevicePathFromMap(mapping.CStr()), EFI_NOT_FOUND));
    return LocateDevice(gSimpleFileSystemProtocolGuid, device);
}

// Moves `place` and its open `file` one element down.
EFI_STATUS Descend(PLACE& place, File& file, WideView element)
{
    const WideString name = TRY(Allocated(WideString(element)));
    place.HasParent = place.IsDirectory();
    place.Info = nullptr;
    if (place.HasParent) {
        Result<File> entry = file.Open(name.CStr());
        if (entry.Status() != EFI_NOT_FOUND && entry.Status() != EFI_INVALID_PARAMETER) {
            file = TRY(std::move(entry));
            place.Info = TRY(file.Info());
        }
    }
    place.Path.Append(place.Info ? place.Info->FileName : name.CStr()).Append(kPathSeparator);
    return Allocated(static_cast<bool>(place.Path));
}

} // namespace

Result<WideString> MakeFullPath(WideView name)
{
    const WideString plain = TRY(Allocated(UnquotedCopy(name)));
    const WideView mapping = MappingOf(plain);
    if (!mapping.empty())
        return JoinPathAndName(mapping, plain.View().substr(mapping.size()));
    TRY(Require(CurrentDirectoryOf() != nullptr, EFI_NOT_FOUND));
    WideString path = FullPathFromCurrentDir(plain);
    TRY(Allocated(!MappingOf(path).empty()));
    return path;
}

Result<WideString> JoinPathAndName(WideView directory, WideView name)
{
    WideString path = TRY(Allocated(Concat(directory, kPathSeparator, name)));
    PathNormalize(path);
    return path;
}

Result<const char16_t*> RequireCurrentDirectory(const Call& call, EFI_STATUS otherwise)
{
    if (const char16_t* directory = CurrentDirectoryOf())
        return directory;
    return call.Fail(otherwise, Msg::NoCurrentDirectory);
}

Result<FileList> EntriesOf(WideView directory)
{
    const ShellFile opened = TRY(OpenFileByPathName(directory));
    FileList entries;
    const EFI_STATUS status = gShellProtocol->FindFilesInDir(opened, entries.HeadPointer());
    if (status != EFI_NOT_FOUND) // which an empty root gives
        TRY(status);
    return entries;
}

Result<File> OpenVolumeOf(WideView fullPath)
{
    EFI_HANDLE volume = TRY(VolumeOf(fullPath));
    return File::OpenVolume(volume);
}

Result<PLACE> PlaceOf(WideView fullPath)
{
    PLACE place = {};
    place.Volume = TRY(VolumeOf(fullPath));
    File file = TRY(File::OpenVolume(place.Volume));
    place.Info = TRY(file.Info());
    for (WideView rest = fullPath.substr(MappingOf(fullPath).size()); !rest.empty();) {
        if (const WideView element = TakeField(rest, kPathSeparator); !element.empty())
            TRY(Descend(place, file, element));
    }
    if (!place.IsRoot())
        gCollation->StrUpr(gCollation, place.Path.Data());
    return place;
}

Result<bool> HoldsCurrentDirectory(const PLACE& place)
{
    const char16_t* directory = CurrentDirectoryOf();
    if (!directory || !place.IsDirectory())
        return false;
    const Result<PLACE> current = PlaceOf(directory);
    TRY(Allocated(current.Status() != EFI_OUT_OF_RESOURCES));
    return current && place.Holds(*current);
}

} // namespace shell::level2
