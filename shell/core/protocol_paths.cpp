#include "shell/core/protocol_paths.h"

#include "base/byte_reader.h"
#include "base/path.h"
#include "shell/core/buffer_free_list.h"
#include "shell/core/environment.h"
#include "shell/core/mappings.h"
#include "shell/support/shell_library.h"
#include "uefi/protocol/block_io.h"

namespace shell {
namespace {

// Null when there is none.
EFI_HANDLE DeviceAlong(DpView path, const EFI_GUID& protocol)
{
    return LocateDevice(protocol, path).ValueOr(nullptr);
}

// `directory` is taken from the root when it begins with a separator, else from `base`.
EFI_STATUS ChangeDirectory(MAPPING_ENTRY& mapping, WideView base, WideView directory)
{
    const bool rooted = directory.starts_with(kPathSeparator) || directory.starts_with(u'/');
    WideString path = TRY(Allocated(Concat(rooted ? WideView() : base, kPathSeparator, directory)));
    PathNormalize(path);
    if (path.View().ends_with(kPathSeparator))
        path.Truncate(path.Length() - 1);

    if (&mapping == gCurrentMapping) {
        const WideString full = TRY(Allocated(Concat(mapping.MapName, path)));
        TRY(StoreShellVariable(kCurrentDirectoryVariable, full, true));
    }
    mapping.CurrentDirectory = std::move(path);
    return EFI_SUCCESS;
}

} // namespace

WideString MappingNames(DpView device)
{
    WideString names;
    for (const MAPPING_ENTRY& mapping : MappingList()) {
        if (DpEqual(mapping.DevicePath.get(), device))
            names.Append(names.IsEmpty() ? u"" : u";").Append(mapping.MapName);
    }
    return names;
}

WideString FirstMappingName(DpView device)
{
    WideString names = MappingNames(device);
    names.Truncate(names.View().find(u';'));
    return names;
}

WideString FileNodeName(DpView node)
{
    WideString name;
    if (const auto* file = DpNodeAs<FILE_PATH_DEVICE_PATH>(node)) {
        ByteReader reader(DpNodeData(*file));
        while (const char16_t character = reader.Read<char16_t>().value_or(0))
            name.Append(character);
    }
    return name;
}

Result<WideString> PathWithMapping(WideView path)
{
    if (!MappingOf(path).empty())
        return Allocated(WideString(path));
    TRY(Require(gCurrentMapping != nullptr, EFI_NOT_FOUND));
    const BufferFreeScope lentTexts;
    WideString full = TRY(Allocated(FullPathFromCurrentDir(path)));
    // There is a current directory, so a path that is still relative could not be read for
    // want of memory. It must not pass for a file that is not there.
    TRY(Require(!MappingOf(full).empty(), EFI_OUT_OF_RESOURCES));
    return full;
}

Result<DpOwner> LocationOfFile(WideView path)
{
    const WideString full = TRY(PathWithMapping(path));
    const WideView name = MappingOf(full);
    const MAPPING_ENTRY* mapping = TRY(Require(FindMappingByName(name), EFI_NOT_FOUND));
    EFI_HANDLE volume = TRY(Require(
        DeviceAlong(mapping->DevicePath.get(), gSimpleFileSystemProtocolGuid), EFI_NOT_FOUND));
    const char16_t* rest = full.CStr() + name.size();
    return Allocated(DpForFileName(volume, *rest == 0 ? u"\\" : rest));
}

DpView GetDevicePathFromMap(const char16_t* mapping)
{
    const WideView name = ViewOf(mapping);
    const MAPPING_ENTRY* found = FindMappingByName(Concat(name, name.ends_with(u':') ? u"" : u":"));
    return found ? found->DevicePath.get() : nullptr;
}

const char16_t* GetMapFromDevicePath(DpView* path)
{
    WideString names = path ? MappingNames(*path) : WideString();
    if (names.IsEmpty())
        return nullptr;
    while (!DpIsEndType(*path))
        *path = DpNextNode(*path);
    return AddBufferToFreeList(std::move(names));
}

EFI_DEVICE_PATH_PROTOCOL* GetDevicePathFromFilePath(const char16_t* path)
{
    return path ? LocationOfFile(path).ValueOr(nullptr).release() : nullptr;
}

char16_t* GetFilePathFromDevicePath(DpView path)
{
    EFI_HANDLE volume =
        path ? LocateDevice(gSimpleFileSystemProtocolGuid, path).ValueOr(nullptr) : nullptr;
    const MAPPING_ENTRY* mapping = MappingList().Find([volume](const MAPPING_ENTRY& entry) {
        return volume &&
               DeviceAlong(entry.DevicePath.get(), gSimpleFileSystemProtocolGuid) == volume;
    });
    if (!mapping)
        return nullptr;

    WideString text = mapping->MapName.Clone();
    for (DpView node : DpNodes(path)) {
        if (!DpNodeIs<FILE_PATH_DEVICE_PATH>(node))
            return nullptr;
        const WideString name = FileNodeName(node);
        if (!text.View().ends_with(kPathSeparator) && !name.View().starts_with(kPathSeparator))
            text.Append(kPathSeparator);
        text.Append(name);
    }
    return text.Release();
}

EFI_STATUS SetMap(DpView path, const char16_t* mapping)
{
    TRY(Require(ViewOf(mapping).ends_with(u':'), EFI_INVALID_PARAMETER));
    if (!path) {
        MAPPING_ENTRY* entry = TRY(Require(FindMappingByName(mapping), EFI_NOT_FOUND));
        RemoveMapping(*entry);
        return EFI_SUCCESS;
    }
    if (!DeviceAlong(path, gSimpleFileSystemProtocolGuid) &&
        !DeviceAlong(path, gBlockIoProtocolGuid))
        return EFI_INVALID_PARAMETER;
    return ReplaceMapping(mapping, path);
}

const char16_t* GetCurDir(const char16_t* mapping)
{
    if (MappingList().IsEmpty())
        return nullptr;
    if (!mapping)
        return GetEnv(kCurrentDirectoryVariable);
    const MAPPING_ENTRY* entry = FindMappingByName(mapping);
    return entry ? AddBufferToFreeList(Concat(entry->MapName, entry->CurrentDirectory)) : nullptr;
}

EFI_STATUS SetCurDir(const char16_t* mapping, const char16_t* directory)
{
    TRY(Require(directory != nullptr, EFI_INVALID_PARAMETER));
    TRY(Require(!MappingList().IsEmpty(), EFI_NOT_FOUND));
    const WideView named = MappingOf(directory);
    if (mapping) {
        MAPPING_ENTRY* entry = FindMappingByName(mapping);
        TRY(Require(entry && named.empty(), EFI_INVALID_PARAMETER));
        return ChangeDirectory(*entry, {}, directory);
    }

    MAPPING_ENTRY* entry = named.empty() ? gCurrentMapping : FindMappingByName(named);
    TRY(Require(entry != nullptr, EFI_INVALID_PARAMETER));
    MAPPING_ENTRY* previous = std::exchange(gCurrentMapping, entry);
    const EFI_STATUS status =
        ChangeDirectory(*entry, entry->CurrentDirectory, directory + named.size());
    if (IsError(status))
        gCurrentMapping = previous;
    return status;
}

} // namespace shell
