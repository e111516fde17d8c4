// hexedit: a full-screen editor of the bytes of a file, of blocks of a device, or of memory.
#include "shell/commands/diagnostic/debug/commands.h"
#include "shell/commands/diagnostic/editors/common/files.h"
#include "shell/commands/diagnostic/editors/hex/hex_editor.h"
#include "shell/support/number_text.h"

namespace shell::debug1 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {{u"-f"}, {u"-d"}, {u"-m"}};

constexpr uint64_t kNoNumber = UINT64_MAX;

Result<HEX_SOURCE> DiskRange(const Call& call)
{
    TRY(call.ExpectOperands(3, 3));
    const uint64_t first = NumberFromText(call.Operand(1));
    const uint64_t count = NumberFromText(call.Operand(2));
    if (first == kNoNumber || count == kNoNumber)
        return call.Refuse(Msg::MissingValue, u"-d");
    return HEX_SOURCE{HexBufferDisk, call.Operand(0), first, count};
}

// The whole range must lie below 4 GiB, as the Open Memory question insists too; a number that is
// none reads as all ones, which lies beyond. The offset is blamed when its own byte lies beyond.
Result<HEX_SOURCE> MemoryRange(const Call& call)
{
    TRY(call.ExpectOperands(2, 2));
    const uint64_t offset = NumberFromText(call.Operand(0));
    const uint64_t size = NumberFromText(call.Operand(1));
    if (!MemoryRangeAllowed(offset, 1))
        return call.InvalidArgument(call.Operand(0));
    if (!MemoryRangeAllowed(offset, size))
        return call.InvalidArgument(call.Operand(1));
    return HEX_SOURCE{HexBufferMemory, {}, offset, size};
}

Result<HEX_SOURCE> NamedFile(const Call& call, const char16_t* name)
{
    if (!EditorFileNameAllowed(name))
        return call.InvalidArgument(name);
    return HEX_SOURCE{HexBufferFile, name};
}

Result<HEX_SOURCE> ChooseSource(const Call& call, WideString& newName)
{
    if (call.FlagPresent(u"-d"))
        return DiskRange(call);
    if (call.FlagPresent(u"-f")) {
        TRY(call.ExpectOperands(1, 1));
        return NamedFile(call, call.Operand(0));
    }
    if (call.FlagPresent(u"-m"))
        return MemoryRange(call);

    TRY(call.ExpectOperands(0, 1));
    if (call.Operand(0))
        return NamedFile(call, call.Operand(0));
    if (!CurrentDirectoryOf())
        return call.Fail(EFI_NOT_FOUND, Msg::NoCurrentDirectory);
    newName = MakeUnusedNewFileName(u"bin");
    if (!newName)
        return call.OutOfMemory();
    return HEX_SOURCE{HexBufferFile, newName};
}

EFI_STATUS Hexedit(const Call& call)
{
    WideString newName;
    const HEX_SOURCE source = TRY(ChooseSource(call, newName));
    if (source.Kind == HexBufferFile && !CurrentDirectoryOf())
        return call.Refuse(Msg::NoCurrentDirectory);
    return RunHexEditor(call, source);
}

} // namespace

const COMMAND kHexedit = {
    .Name = u"hexedit",
    .Help = Msg::HexeditHelp,
    .Options = kOptions,
    .Run = Hexedit,
};

} // namespace shell::debug1
