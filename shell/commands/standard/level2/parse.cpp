// parse: prints one column of a table in a command's standard-format output.
#include "shell/commands/standard/level2/commands.h"
#include "shell/commands/standard/level2/sfo_record.h"
#include "shell/core/standard_files.h"
#include "shell/support/line_reader.h"
#include "shell/support/number_text.h"

namespace shell::level2 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {{u"-i", OptionKindValue}, {u"-s", OptionKindValue}};
constexpr WideView kHeaderStart = u"ShellCommand,";
constexpr uint64_t kEveryInstance = UINT64_MAX;

struct QUERY {
    WideView Table;
    uint64_t Column;
    uint64_t CommandInstance;
    uint64_t TableInstance;
    bool FromStdIn;
};

// A variable cannot be looked into without using it up; there the lack of a file name decides.
bool StdInHasData(const Call& call)
{
    SHELL_FILE_HANDLE input = gShellParameters->StdIn;
    if (input == &gShellStdInFile)
        return false;
    const Result<uint64_t> position = LibGetFilePosition(input);
    if (!position)
        return call.Operands().size() == 2;
    char16_t character = 0;
    const MutableBytes read = LibReadFile(input, MutableBytesOf(character)).ValueOr({});
    LibSetFilePosition(input, *position);
    return read.size() == sizeof(character);
}

// EFI_END_OF_FILE when there are not so many.
EFI_STATUS SkipHeaders(LineReader& reader, const QUERY& query)
{
    for (uint64_t seen = 0; seen < query.CommandInstance;) {
        const WideString line = TRY(reader.ReadLine());
        TRY(Require(!line.IsEmpty() || !query.FromStdIn, EFI_END_OF_FILE));
        seen += line.View().starts_with(kHeaderStart) ? 1 : 0;
    }
    return EFI_SUCCESS;
}

EFI_STATUS PrintColumn(const Call& call, WideView record, uint64_t column)
{
    const Result<WideString> value = ColumnOfRecord(record, column);
    if (value.Status() == EFI_END_OF_FILE)
        return call.Refuse(Msg::MissingValue, u"Column Index");
    if (!value)
        return value.Status() == EFI_NOT_FOUND ? EFI_SUCCESS : call.OutOfMemory();
    return PrintData(u"%s\r\n", *value);
}

EFI_STATUS ParseSfoFile(const Call& call, SHELL_FILE_HANDLE file, const QUERY& query)
{
    LineReader reader(file, !query.FromStdIn);
    EFI_STATUS reading = SkipHeaders(reader, query);
    EFI_STATUS result = EFI_SUCCESS;
    for (uint64_t instance = 0; !IsError(reading) && !CommandWasBroken();) {
        const Result<WideString> line = reader.ReadLine();
        reading = line.Status();
        if (!line || line->IsEmpty() || line->View().starts_with(kHeaderStart))
            break;
        if (line->View().starts_with(query.Table) &&
            (++instance == query.TableInstance || query.TableInstance == kEveryInstance))
            KeepFirstFailure(result, PrintColumn(call, *line, query.Column));
    }
    if (IsError(reading) && reading != EFI_END_OF_FILE)
        return call.Fail(reading, Msg::Status, reading);
    return UnlessBroken(result);
}

EFI_STATUS Parse(const Call& call)
{
    const bool fromStdIn = StdInHasData(call);
    const size_t operands = fromStdIn ? 2 : 3;
    TRY(call.ExpectOperands(operands, operands));
    const auto numberOr = [&](const char16_t* flag, uint64_t otherwise) {
        return call.FlagValue(flag) ? NumberFromText(call.FlagValue(flag)) : otherwise;
    };
    const QUERY query = {
        .Table = call.Operand(operands - 2),
        .Column = NumberFromText(call.Operand(operands - 1)),
        .CommandInstance = numberOr(u"-s", 1),
        .TableInstance = numberOr(u"-i", kEveryInstance),
        .FromStdIn = fromStdIn,
    };
    if (fromStdIn)
        return ParseSfoFile(call, gShellParameters->StdIn, query);

    const char16_t* name = call.Operand(0);
    const Result<ShellFile> file = OpenFileByPathName(name);
    if (!file)
        return call.Fail(EFI_NOT_FOUND, Msg::CannotOpenFile, name);
    if (IsDirectoryByInfo(*file) == EFI_SUCCESS)
        return call.Fail(EFI_NOT_FOUND, Msg::NotAFile, name);
    return ParseSfoFile(call, *file, query);
}

} // namespace

const COMMAND kParse = {
    .Name = u"parse",
    .Help = Msg::ParseHelp,
    .Options = kOptions,
    .Run = Parse,
};

} // namespace shell::level2
