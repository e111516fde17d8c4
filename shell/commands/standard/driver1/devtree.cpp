// devtree: shows the controllers as a tree.
#include "shell/commands/standard/driver1/commands.h"

namespace shell::driver1 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {{u"-d"}, {u"-l", OptionKindValue}};
constexpr size_t kIndentPerLevel = 2;

struct TREE_WALK {
    const HandleDatabase& Handles;
    uint32_t NameFlags;
    const char* Language;
    HandleList Ancestors;
};

EFI_STATUS ShowDeviceTree(TREE_WALK& walk, EFI_HANDLE device)
{
    TRY(UnlessBroken(EFI_SUCCESS));
    // Drivers can make two handles each other's children.
    const bool ownAncestor =
        std::find(walk.Ancestors.begin(), walk.Ancestors.end(), device) != walk.Ancestors.end();
    if (ownAncestor || walk.Handles.HasRole(device, HANDLE_ROLE_DRIVER_BINDING | HANDLE_ROLE_IMAGE))
        return EFI_SUCCESS;

    const size_t depth = walk.Ancestors.Size();
    const Result<WideString> name = walk.Handles.DeviceName(device, walk.NameFlags, walk.Language);
    Print(u"%*s ", depth * kIndentPerLevel, u"");
    Print(Msg::TreeRow, HandleToNumber(device), name ? name->CStr() : u"Unknown");

    const HandleList children = TRY(walk.Handles.ChildHandlesOfController(device));
    TRY(Allocated(walk.Ancestors.Append(device)));
    for (EFI_HANDLE child : children)
        TRY(ShowDeviceTree(walk, child));
    walk.Ancestors.Truncate(depth);
    return EFI_SUCCESS;
}

// In the order of their numbers, which a root that is new gets first.
EFI_STATUS ShowAllRoots(TREE_WALK& walk)
{
    for (EFI_HANDLE handle : walk.Handles.Handles())
        HandleToNumber(handle);
    for (size_t number = 1; number < NextHandleNumber(); number++) {
        EFI_HANDLE handle = NumberToHandle(number);
        if (!walk.Handles.HasRole(handle, HANDLE_ROLE_DEVICE))
            continue;
        const HandleList parents = TRY(walk.Handles.ParentsOf(handle));
        if (parents.IsEmpty())
            TRY(ShowDeviceTree(walk, handle));
    }
    return EFI_SUCCESS;
}

EFI_STATUS Devtree(const Call& call)
{
    const NarrowString language = TRY(LanguageOption(call));
    EFI_HANDLE top = TRY(HandleOperand(call, 0));
    const HandleDatabase handles = TRY(CaptureHandles(call));
    const uint32_t names = call.FlagPresent(u"-d") ? 0 : EFI_DEVICE_NAME_USE_COMPONENT_NAME;
    TREE_WALK walk = {handles, names | EFI_DEVICE_NAME_USE_DEVICE_PATH, language.CStr()};
    return top ? ShowDeviceTree(walk, top) : ShowAllRoots(walk);
}

} // namespace

const COMMAND kDevtree = {
    .Name = u"devtree",
    .Help = Msg::DevtreeHelp,
    .Options = kOptions,
    .MostOperands = 1,
    .Run = Devtree,
};

} // namespace shell::driver1
