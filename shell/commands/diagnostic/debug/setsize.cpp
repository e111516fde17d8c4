// setsize: cuts or extends files.
#include "shell/commands/diagnostic/debug/commands.h"
#include "shell/support/number_text.h"
#include "shell/support/shell_file.h"

namespace shell::debug1 {
namespace {

EFI_STATUS Resize(const Call& call, const char16_t* name, uint64_t size)
{
    Result<ShellFile> file = OpenFileByPathName(name, kFileReadWrite);
    if (!file)
        file = OpenFileByPathName(name, kFileCreate);
    if (!file)
        return call.Refuse(name == call.Operand(1) ? Msg::FileNeeded : Msg::CannotOpenFile, name);

    const EFI_STATUS status = SetFileSizeByInfo(*file, size);
    if (status == EFI_VOLUME_FULL)
        return call.Fail(status, Msg::VolumeFull);
    if (IsError(status))
        return call.Refuse(Msg::SizeNotChanged, name);
    Print(Msg::SizeChanged, name);
    return EFI_SUCCESS;
}

EFI_STATUS Setsize(const Call& call)
{
    // A negative number would read as 0, and empty the files.
    const WideView size = call.Operand(0);
    if (!TextIsNumber(size) || size.starts_with(u'-'))
        return call.Refuse(Msg::SizeNeeded);
    for (const char16_t* name : call.Operands().subspan(1))
        TRY(Resize(call, name, NumberFromText(size)));
    return EFI_SUCCESS;
}

} // namespace

const COMMAND kSetsize = {
    .Name = u"setsize",
    .Help = Msg::SetsizeHelp,
    .FewestOperands = 2,
    .Run = Setsize,
};

} // namespace shell::debug1
