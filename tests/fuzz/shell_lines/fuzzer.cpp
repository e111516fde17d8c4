// Any text as a script, whose lines go through the whole dispatcher, and as a manual page. The
// shell's one file is the script itself, "s.nsh"; its commands are "copy", "args" and the keywords.
#include <map>
#include <string>

#include "shell/commands/standard/level1/commands.h"
#include "shell/core/command_registry.h"
#include "shell/core/dispatch.h"
#include "shell/core/environment.h"
#include "shell/core/file_object.h"
#include "shell/core/global_record.h"
#include "shell/core/man_page.h"
#include "shell/core/memory_file.h"
#include "shell/core/protocol_files.h"
#include "shell/core/standard_files.h"
#include "shell/support/print.h"
#include "shell/support/shell_library.h"
#include "tests/unit/shell/support/texts.h"

using namespace shell;

namespace {

// Without limits, a script that loops or calls itself twice would run for ages.
constexpr size_t kOpensPerInput = 20;
constexpr size_t kLinesUntilBreak = 200;

constexpr const COMMAND* kKeywords[] = {&level1::kIf,   &level1::kElse, &level1::kEndif,
                                        &level1::kFor,  &level1::kGoto, &level1::kEndfor,
                                        &level1::kShift};
const COMMAND_SET kKeywordSet = {.Strings = level1::gStrings, .Commands = kKeywords};

// Each input byte becomes one character, so the script holds code units 0 to 255. The same text
// serves as the manual page once the script has run.
std::u16string gScript;
size_t gOpensLeft;
size_t gLinesRun;
// Keyed by name alone. The values are raw bytes, which may contain zeros, so their length comes
// from the string's size.
std::map<std::u16string, std::string> gVariables;

EFI_STATUS GetVariable(const char16_t* name, const EFI_GUID* vendor, uint32_t* attributes,
                       size_t* size, void* data)
{
    const auto found = gVariables.find(name);
    if (*vendor != gShellVariableGuid || found == gVariables.end())
        return EFI_NOT_FOUND;
    if (attributes)
        *attributes = EFI_VARIABLE_BOOTSERVICE_ACCESS;
    // The true size is stored whether or not the value fits, and the comparison uses the size that
    // the caller offered. For a value of 6 bytes, an offer of 4 becomes 6 and fails with nothing
    // copied; an offer of 8 also becomes 6, and 6 bytes are copied.
    if (std::exchange(*size, found->second.size()) < found->second.size())
        return EFI_BUFFER_TOO_SMALL;
    found->second.copy(static_cast<char*>(data), *size);
    return EFI_SUCCESS;
}

EFI_STATUS SetVariable(const char16_t* name, const EFI_GUID* /*vendor*/, uint32_t /*attributes*/,
                       size_t size, const void* data)
{
    constexpr size_t kLargestVariable = 8192;
    // An empty value deletes the variable, and deleting one that does not exist is reported as not
    // found.
    if (size == 0)
        return Require(gVariables.erase(name) > 0, EFI_NOT_FOUND);
    // Keeps a script from growing a variable without end. The check comes before the assignment,
    // so a refused write leaves the old value as it was.
    TRY(Require(size <= kLargestVariable, EFI_OUT_OF_RESOURCES));
    gVariables[name].assign(static_cast<const char*>(data), size);
    return EFI_SUCCESS;
}

EFI_STATUS OpenScript(const char16_t* name, SHELL_FILE_HANDLE* handle, uint64_t /*mode*/)
{
    // Once the opens are used up, the script can no longer be found. A script that calls itself
    // therefore ends with an ordinary error instead of recursing on.
    if (WideCompareUpper(name, u"s.nsh") != 0 || gOpensLeft == 0)
        return EFI_NOT_FOUND;
    gOpensLeft--;
    // Every open builds a new file from gScript, so nested runs have positions of their own and a
    // write through one handle does not change gScript. The file goes to the caller only after it
    // is filled and rewound.
    ShellFile file = TRY(CreateMemoryFile(true));
    TRY(LibWriteFile(file, BytesOf(WideView(gScript))));
    // Writing left the position at the end, where a reader would find nothing.
    TRY(LibSetFilePosition(file, 0));
    *handle = file.Release();
    return EFI_SUCCESS;
}

SHELL_COMMAND_STATUS PrintArguments(const COMMAND_REGISTRY_ENTRY& /*command*/)
{
    for (const char16_t* word : CommandWords())
        Print("%s\n", word);
    return SHELL_SUCCESS;
}

SHELL_COMMAND_STATUS CopyInput(const COMMAND_REGISTRY_ENTRY& /*command*/)
{
    // One read of at most 128 bytes, so the command ends however long its input is. Just the bytes
    // that were read are written on; a failed read becomes the command's status and writes
    // nothing.
    char16_t text[64];
    const Result<MutableBytes> read = LibReadFile(gShellParameters->StdIn, MutableBytesOf(text));
    return ToCommandStatus(read ? LibWriteFile(gShellParameters->StdOut, *read) : read.Status());
}

// A template because installing takes a pointer to a handle and uninstalling takes the handle
// itself. The variable arguments are left unread.
template <typename HANDLE>
EFI_STATUS AcceptProtocols(HANDLE /*handle*/, ...)
{
    return EFI_SUCCESS;
}

// The shell's globals and the firmware tables point into this object, so it must outlive every
// command line that runs.
struct Surroundings : FakeFirmware {
    Surroundings()
    {
        // A generic lambda without captures converts to a function pointer of whatever signature a
        // table entry has.
        const auto notFound = [](auto...) { return EFI_NOT_FOUND; };
        BootServices.LocateHandle = notFound;
        BootServices.LocateHandleBuffer = notFound;
        // The count of calls stands in for the user's break key. The first 200 checks since
        // gLinesRun was cleared answer "not ready"; the 201st and later ones succeed, as if the
        // event had been signalled, which stops a script that loops.
        BootServices.CheckEvent = [](EFI_EVENT) {
            return Require(++gLinesRun > kLinesUntilBreak, EFI_NOT_READY);
        };
        BootServices.CloseProtocol = notFound;
        BootServices.CreateEvent = Succeed;
        BootServices.InstallMultipleProtocolInterfaces = AcceptProtocols;
        BootServices.UninstallMultipleProtocolInterfaces = AcceptProtocols;
        RuntimeServices.GetNextVariableName = notFound;
        RuntimeServices.GetVariable = GetVariable;
        RuntimeServices.SetVariable = SetVariable;
        SystemTable.ConOut = &Screen;

        // The members below have their initial values before this body runs, so the shell can use
        // the protocol and parameters from here on.
        gShellProtocol = &Protocol;
        gShellParameters = gShell.ShellParameters = &Parameters;
        RegisterShellCommand({.Name = u"args", .Handler = PrintArguments, .Help = {nullptr, 0}}, 0,
                             {});
        RegisterShellCommand({.Name = u"copy", .Handler = CopyInput, .Help = {nullptr, 0}}, 0, {});
        // No strings are registered here: the handle is just this object's address, which is not
        // null. It is set before the keywords that use gStrings are added.
        level1::gStrings.Handle = reinterpret_cast<EFI_HII_HANDLE>(this);
        InitCommandSet(kKeywordSet);
    }

    SIMPLE_TEXT_OUTPUT_MODE Mode = {};
    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL Screen = {.OutputString = Succeed,
                                              .SetAttribute = Succeed,
                                              .SetCursorPosition = Succeed,
                                              .Mode = &Mode};
    EFI_SHELL_PARAMETERS_PROTOCOL Parameters = {
        .StdIn = &gNulFile, .StdOut = &gShellStdOutFile, .StdErr = &gNulFile};
    // There is no current directory and files cannot be created or listed, so opening by name
    // leads to the script or to an error.
    EFI_SHELL_PROTOCOL Protocol = {
        .GetEnv = GetEnv,
        .GetCurDir = [](const char16_t*) -> const char16_t* { return nullptr; },
        .OpenFileList = Unsupported,
        .GetFileInfo = GetFileInfo,
        .OpenFileByName = OpenScript,
        .CloseFile = CloseFile,
        .CreateFile = Unsupported,
        .ReadFile = ReadFile,
        .WriteFile = WriteFile,
        .DeleteFile = CloseAndDeleteFile,
        .GetFilePosition = GetFilePosition,
        .SetFilePosition = SetFilePosition,
        .GetFileSize = FileSizeByInfo,
    };
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built at the first input and then kept, so the commands are registered once.
    static Surroundings surroundings;
    gScript.assign(data, data + size);
    gOpensLeft = kOpensPerInput;
    gLinesRun = 0;
    // The words cover a plain argument, a quoted one with spaces, and a %1 that stands outside the
    // script.
    RunCommandLine(u"s one \"t w o\" %1");
    // Variables and their cached copies go together; otherwise what one input set would change how
    // the next one runs, and a crash could not be repeated from its input alone.
    gVariables.clear();
    ClearEnvironmentCache();

    (void)ExtractManSections(gScript, u"fs0:\\tool",
                             size % 2 == 0 ? std::optional(WideView(u"NAME,X")) : std::nullopt);
    return 0;
}
