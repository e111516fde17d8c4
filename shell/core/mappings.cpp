#include "shell/core/mappings.h"

#include "base/format.h"
#include "base/sort.h"
#include "shell/core/consistent_names.h"
#include "shell/core/environment.h"
#include "shell/support/collation.h"
#include "shell/support/shell_library.h"
#include "uefi/protocol/block_io.h"

namespace shell {

constinit MAPPING_ENTRY* gCurrentMapping = nullptr;

namespace {

constinit OwningList<&MAPPING_ENTRY::Link> gMappings;
constinit size_t gNextFileSystem = 0;
constinit size_t gNextBlockDevice = 0;

struct DEVICE {
    DpView Path;
    WideString Text;
};

// The devices that carry the protocol, in the order of their paths' texts.
Result<Array<DEVICE>> SortedDevicesWith(const EFI_GUID& protocol)
{
    Result<PoolArray<EFI_HANDLE>> handles = LocateHandles(protocol);
    TRY(Allocated(handles.Status() != EFI_OUT_OF_RESOURCES));

    Array<DEVICE> devices;
    for (EFI_HANDLE handle : std::move(handles).ValueOr({})) {
        const DpView path = DpOfHandle(handle);
        if (!DpIsValid(path))
            continue;
        WideString text = TRY(Allocated(DpToText(path)));
        TRY(Allocated(devices.Append({path, std::move(text)})));
    }
    SortElements(devices, [](const DEVICE& a, const DEVICE& b) {
        return CompareNames(a.Text.CStr(), b.Text.CStr());
    });
    return devices;
}

Result<WideString> NextMappingName(bool blockDevice)
{
    return Allocated(blockDevice ? Format("BLK%d:", gNextBlockDevice++)
                                 : Format("FS%d:", gNextFileSystem++));
}

EFI_STATUS ExtendPathVariable(WideView name)
{
    const WideView old = ViewOf(GetEnv(u"path"));
    const WideString path =
        TRY(Allocated(Concat(old, old.empty() ? u"" : u";", name, u"\\efi\\tools\\;", name,
                             u"\\efi\\boot\\;", name, u"\\")));
    return SetEnv(u"path", path.CStr(), true);
}

// A store that refuses "path" must not cost the user the disks.
EFI_STATUS MapFileSystems(const Array<DEVICE>& fileSystems)
{
    const HardwareTable hardware = TRY(BuildHardwareTable());
    for (const DEVICE& device : fileSystems) {
        const WideString name = TRY(NextMappingName(false));
        const EFI_STATUS status = AddMapping(name, device.Path, true);
        if (!FindMappingByName(name))
            return status;
        if (const WideString consistent = ConsistentMappingName(device.Path, hardware))
            TRY(AddMapping(consistent, device.Path));
    }
    return EFI_SUCCESS;
}

EFI_STATUS FindCurrentMappingAgain()
{
    const WideView directory = ViewOf(GetEnv(kCurrentDirectoryVariable));
    if (directory.empty())
        return EFI_SUCCESS;
    const WideView name = MappingOf(directory);
    TRY(Require(!name.empty(), EFI_UNSUPPORTED));
    gCurrentMapping = FindMappingByName(name);
    if (gCurrentMapping)
        gCurrentMapping->CurrentDirectory =
            TRY(Allocated(WideString(directory.substr(name.size()))));
    return EFI_SUCCESS;
}

} // namespace

const OwningList<&MAPPING_ENTRY::Link>& MappingList()
{
    return gMappings;
}

MAPPING_ENTRY* FindMappingByName(WideView name)
{
    const WideString terminated(name);
    return gMappings.Find([&](const MAPPING_ENTRY& mapping) {
        // Without memory for the copy, the answer must still not be "none".
        return terminated ? NamesEqual(mapping.MapName.CStr(), terminated.CStr())
                          : WideCompareUpper(mapping.MapName, name) == 0;
    });
}

EFI_STATUS AddMapping(WideView name, DpView path, bool extendPath)
{
    PoolPtr<MAPPING_ENTRY> mapping = TRY(Allocated(PoolNew<MAPPING_ENTRY>()));
    mapping->MapName = TRY(Allocated(WideString(name)));
    mapping->DevicePath = TRY(Allocated(DpClone(path)));
    gMappings.InsertBack(std::move(mapping));
    return extendPath ? ExtendPathVariable(name) : EFI_SUCCESS;
}

EFI_STATUS ReplaceMapping(WideView name, DpView path)
{
    MAPPING_ENTRY* old = FindMappingByName(name);
    TRY(AddMapping(name, path));
    if (!old)
        return EFI_SUCCESS;
    if (old == gCurrentMapping && DpEqual(old->DevicePath.get(), path)) {
        gCurrentMapping = gMappings.Last();
        gCurrentMapping->CurrentDirectory = std::move(old->CurrentDirectory);
    }
    RemoveMapping(*old);
    return EFI_SUCCESS;
}

void RemoveMapping(MAPPING_ENTRY& mapping)
{
    if (gCurrentMapping == &mapping)
        gCurrentMapping = nullptr;
    gMappings.Remove(mapping);
}

void RemoveAllMappings()
{
    gCurrentMapping = nullptr;
    gMappings.Clear();
    gNextFileSystem = gNextBlockDevice = 0;
}

EFI_STATUS BuildInitialMappings()
{
    const Array<DEVICE> fileSystems = TRY(SortedDevicesWith(gSimpleFileSystemProtocolGuid));
    const Array<DEVICE> blockDevices = TRY(SortedDevicesWith(gBlockIoProtocolGuid));
    const bool hadCurrentMapping = gCurrentMapping != nullptr;
    SetEnv(u"path", u"", true);
    RemoveAllMappings();

    TRY(MapFileSystems(fileSystems));
    if (hadCurrentMapping)
        TRY(FindCurrentMappingAgain());
    for (const DEVICE& device : blockDevices) {
        const WideString name = TRY(NextMappingName(true));
        TRY(AddMapping(name, device.Path));
    }
    return Require(!gMappings.IsEmpty(), EFI_NOT_FOUND);
}

EFI_STATUS MapNewFileSystems()
{
    const Array<DEVICE> fileSystems = TRY(SortedDevicesWith(gSimpleFileSystemProtocolGuid));
    const HardwareTable hardware = TRY(BuildHardwareTable());
    for (const DEVICE& device : fileSystems) {
        if (gMappings.Find([&](const MAPPING_ENTRY& mapping) {
                return DpEqual(mapping.DevicePath.get(), device.Path);
            }))
            continue;
        const WideString name = TRY(NextMappingName(false));
        TRY(ReplaceMapping(name, device.Path));
        if (const WideString consistent = ConsistentMappingName(device.Path, hardware))
            TRY(ReplaceMapping(consistent, device.Path));
    }
    return EFI_SUCCESS;
}

} // namespace shell
