#include "shell/commands/standard/install1/option_path.h"

#include "shell/support/file_list.h"
#include "shell/support/handle_database.h"
#include "shell/support/handle_numbers.h"
#include "uefi/protocol/loaded_image.h"

namespace shell::install1 {
namespace {

constexpr const char16_t* kHandleArgument = u"Handle Number";

Result<DpOwner> PathOfFile(const Call& call, const BCFG_REQUEST& request)
{
    const Result<FileList> files = OpenMatchingFiles(request.FileName);
    if (!files)
        return call.Refuse(Msg::CannotOpenFile, request.FileName);
    if (files->Count() > 1)
        return call.Refuse(Msg::SeveralFiles, request.FileName);
    const EFI_SHELL_FILE_INFO& file = files->First();
    if (IsError(file.Status))
        return call.Refuse(Msg::FileDidNotOpen, request.FileName);

    DpOwner path(gShellProtocol->GetDevicePathFromFilePath(file.FullName));
    if (!path)
        return call.Fail(EFI_UNSUPPORTED, Msg::FileHasNoPath, file.FullName);
    if (request.Source == PATH_SOURCE::File)
        return path;
    const auto* partition =
        TRY(Require(DpFindNode<HARD_DRIVE_DEVICE_PATH>(path.get()), EFI_INVALID_PARAMETER));
    return DpClone(&partition->Header);
}

Result<EFI_HANDLE> RequestedHandle(const Call& call, const BCFG_REQUEST& request)
{
    TRY(Require(request.HandleNumber != 0, EFI_INVALID_PARAMETER));
    if (EFI_HANDLE handle = NumberToHandle(request.HandleNumber))
        return handle;
    return call.InvalidArgument(kHandleArgument);
}

// Whether it has a driver, a parent or a child.
Result<bool> HasRelations(EFI_HANDLE handle)
{
    const HandleDatabase database = TRY(HandleDatabase::Capture());
    for (const auto relation : {&HandleDatabase::DriversOf, &HandleDatabase::ParentsOf,
                                &HandleDatabase::ChildHandlesOfController}) {
        const HandleList related = TRY((database.*relation)(handle));
        if (!related.IsEmpty())
            return true;
    }
    return false;
}

DpOwner DriverImageDevicePath(EFI_HANDLE handle)
{
    const auto* image = ProtocolOn<EFI_LOADED_IMAGE_PROTOCOL>(handle);
    const DpView device = image ? DpOfHandle(image->DeviceHandle) : nullptr;
    return device ? DpConcat(device, image->FilePath) : nullptr;
}

// Adding an option and changing its path refuse a handle each in their own words.
EFI_STATUS RefuseHandleToAdd(const Call& call, const BCFG_REQUEST& request)
{
    if (request.IsForBoot())
        return call.Refuse(Msg::HandleHasNoPath, request.HandleNumber);
    return call.InvalidArgument(kHandleArgument);
}

EFI_STATUS RefuseHandleToModify(const Call& call, const BCFG_REQUEST& request)
{
    return call.Fail(EFI_NOT_FOUND, Msg::InvalidArgument,
                     request.IsForBoot() ? u"Handle should point to controller."
                                         : u"Handle should point to driver image.");
}

// How an edit judges a handle. A driver option takes a handle that is no controller, with neither
// relations nor a path of its own, and gets the path of the image on it.
struct HANDLE_RULES {
    // Whether a boot option's handle needs relations and a path, rather than either.
    bool BootNeedsRelationsAndPath;
    // Whether an image without a path fails here, rather than giving a null path.
    bool ImageNeedsPath;
    EFI_STATUS (*Refuse)(const Call& call, const BCFG_REQUEST& request);
};

constexpr HANDLE_RULES kHandleRules[] = {
    {.BootNeedsRelationsAndPath = true, .ImageNeedsPath = false, .Refuse = RefuseHandleToAdd},
    {.BootNeedsRelationsAndPath = false, .ImageNeedsPath = true, .Refuse = RefuseHandleToModify},
};
static_assert(std::size(kHandleRules) == static_cast<size_t>(OPTION_EDIT::Modify) + 1);

} // namespace

Result<DpOwner> PathForOption(const Call& call, const BCFG_REQUEST& request, OPTION_EDIT edit)
{
    if (request.Source != PATH_SOURCE::Handle)
        return PathOfFile(call, request);
    const HANDLE_RULES& rules = kHandleRules[static_cast<size_t>(edit)];
    EFI_HANDLE handle = TRY(RequestedHandle(call, request));
    const bool isRelated = TRY(HasRelations(handle));
    const DpView path = DpOfHandle(handle);
    const bool isController = isRelated || path;
    const bool servesBoot = rules.BootNeedsRelationsAndPath ? isRelated && path : isController;
    if (request.IsForBoot() ? !servesBoot : isController)
        return rules.Refuse(call, request);
    if (request.IsForBoot())
        return DpClone(path);
    if (rules.ImageNeedsPath)
        return Require(DriverImageDevicePath(handle), EFI_NOT_FOUND);
    return DriverImageDevicePath(handle);
}

} // namespace shell::install1
