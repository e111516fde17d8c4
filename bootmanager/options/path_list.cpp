#include "bootmanager/options/path_list.h"

#include "base/dxe/variable.h"

namespace boot {

Result<PathList> ReadPathList(const char16_t* name, const EFI_GUID& vendor)
{
    const auto stored = ReadVariableAlloc(name, vendor);
    if (stored.Status() == EFI_NOT_FOUND)
        return PathList();
    TRY(stored.Status());

    PathList paths;
    for (DpView rest = DpFromBytes(*stored); rest && !DpIsEndOfPath(rest);) {
        DpOwner instance = TRY(Allocated(DpNextInstance(rest)));
        TRY(Allocated(DpIsEndOfPath(instance.get()) || paths.Append(std::move(instance))));
    }
    return paths;
}

EFI_STATUS WritePathList(const char16_t* name, const EFI_GUID& vendor, uint32_t attributes,
                         const PathList& paths)
{
    DpOwner joined;
    for (const DpOwner& path : paths)
        joined = TRY(Allocated(DpAppendInstance(joined.get(), path.get())));
    const EFI_STATUS status = WriteVariable(name, vendor, attributes, DpBytes(joined.get()));
    return paths.IsEmpty() && status == EFI_NOT_FOUND ? EFI_SUCCESS : status;
}

bool PathListContains(const PathList& paths, DpView path)
{
    return std::any_of(paths.begin(), paths.end(),
                       [path](const DpOwner& listed) { return DpEqual(listed.get(), path); });
}

} // namespace boot
