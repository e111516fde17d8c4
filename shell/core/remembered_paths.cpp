#include "shell/core/remembered_paths.h"

#include "base/pool_string.h"
#include "base/tree.h"

namespace shell {
namespace {

struct REMEMBERED_PATH {
    SHELL_FILE_HANDLE Handle;
    WideString Path;
};

struct BY_HANDLE {
    int64_t operator()(const REMEMBERED_PATH& a, const REMEMBERED_PATH& b) const
    {
        return static_cast<int64_t>(AddressOf(a.Handle) - AddressOf(b.Handle));
    }
};

// A tree, because a wildcard keeps all its matches open at once.
constinit BALANCED_TREE<REMEMBERED_PATH, BY_HANDLE> gPaths;

} // namespace

EFI_STATUS RememberHandlePath(SHELL_FILE_HANDLE file, WideView path)
{
    WideString copy = TRY(Allocated(WideString(path)));
    auto* node = TRY(Allocated(gPaths.InsertItem({file}).Node));
    node->Item.Path = std::move(copy);
    return EFI_SUCCESS;
}

const char16_t* PathOfRememberedHandle(SHELL_FILE_HANDLE file)
{
    const auto* node = gPaths.FindKey(REMEMBERED_PATH{file});
    return node ? node->Item.Path.CStr() : nullptr;
}

bool ForgetHandlePath(SHELL_FILE_HANDLE file)
{
    auto* node = gPaths.FindKey(REMEMBERED_PATH{file});
    if (!node)
        return false;
    gPaths.DeleteNode(node);
    return true;
}

void FreeRememberedPaths()
{
    gPaths.Clear();
}

} // namespace shell
