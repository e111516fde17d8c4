// attrib: shows or changes the attributes of files and directories.
#include "shell/commands/standard/level2/commands.h"
#include "shell/support/file_list.h"

namespace shell::level2 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {{u"-a"}, {u"+a"}, {u"-s"}, {u"+s"},
                                         {u"-h"}, {u"+h"}, {u"-r"}, {u"+r"}};
constexpr const char16_t* kEveryFile[] = {u"*"};

struct CHANGE {
    uint64_t Set;
    uint64_t Clear;
};

uint64_t BitsFlaggedWith(const Call& call, char16_t sign)
{
    const auto flagged = [&](char16_t letter, uint64_t bit) {
        const char16_t flag[] = {sign, letter, 0};
        return call.FlagPresent(flag) ? bit : 0;
    };
    return flagged(u'a', EFI_FILE_ARCHIVE) | flagged(u's', EFI_FILE_SYSTEM) |
           flagged(u'h', EFI_FILE_HIDDEN) | flagged(u'r', EFI_FILE_READ_ONLY);
}

void Show(const EFI_SHELL_FILE_INFO& file)
{
    const auto mark = [&](uint64_t bit, char16_t letter) {
        return (file.Info->Attribute & bit) != 0 ? letter : u' ';
    };
    PrintData(Msg::AttributeLine, mark(EFI_FILE_DIRECTORY, u'D'), mark(EFI_FILE_ARCHIVE, u'A'),
              mark(EFI_FILE_SYSTEM, u'S'), mark(EFI_FILE_HIDDEN, u'H'),
              mark(EFI_FILE_READ_ONLY, u'R'), file.FileName);
}

EFI_STATUS Apply(const EFI_SHELL_FILE_INFO& file, CHANGE change)
{
    const PoolPtr<EFI_FILE_INFO> info = TRY(Require(LibGetFileInfo(file.Handle), EFI_DEVICE_ERROR));

    // A file system may refuse every other change to a read-only file.
    if (info->Attribute & change.Clear & EFI_FILE_READ_ONLY) {
        info->Attribute &= ~EFI_FILE_READ_ONLY;
        TRY(LibSetFileInfo(file.Handle, *info));
    }
    info->Attribute = (info->Attribute & ~change.Clear) | change.Set;
    return LibSetFileInfo(file.Handle, *info);
}

EFI_STATUS Attrib(const Call& call)
{
    const CHANGE change = {BitsFlaggedWith(call, u'+'), BitsFlaggedWith(call, u'-')};
    const bool showing = (change.Set | change.Clear) == 0;
    if (change.Set & change.Clear)
        return call.Refuse(Msg::ParametersConflict);
    TRY(call.ExpectOperands(showing ? 0 : 1, kAnyNumber));

    EFI_STATUS result = EFI_SUCCESS;
    for (const char16_t* pattern : call.Operand(0) ? call.Operands() : kEveryFile) {
        const FileList files = OpenMatchingFiles(pattern).ValueOr({});
        if (files.IsEmpty())
            result = call.Fail(EFI_NOT_FOUND, Msg::CannotOpenFile, pattern);
        for (const EFI_SHELL_FILE_INFO& file : files) {
            TRY(Require(!CommandWasBroken(), EFI_ABORTED));
            if (showing)
                Show(file);
            else if (!IsDotEntry(file) && IsError(Apply(file, change)))
                result = call.Fail(EFI_ACCESS_DENIED, Msg::FileAccessError, pattern);
        }
    }
    return result;
}

} // namespace

const COMMAND kAttrib = {
    .Name = u"attrib",
    .Help = Msg::AttribHelp,
    .Options = kOptions,
    .Run = Attrib,
};

} // namespace shell::level2
