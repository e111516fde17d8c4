// Uses the shell as another program would, and prints what it sees: ShellProbe ACTION WORD...
#include "base/driver/image_entry.h"
#include "base/dxe/console.h"
#include "base/dxe/protocol.h"
#include "base/list.h"
#include "base/parse.h"
#include "uefi/protocol/shell_parameters.h"

namespace {

using Words = std::span<char16_t* const>;

// Main sets both before it runs an action, so the actions use them without a check.
constinit EFI_SHELL_PROTOCOL* gShell = nullptr;
constinit EFI_SHELL_PARAMETERS_PROTOCOL* gParameters = nullptr;

// Prints the whole command line, with the program's name and the action, and not just the words
// after them.
EFI_STATUS ShowArguments(Words /*words*/)
{
    for (const char16_t* word : Words(gParameters->Argv, gParameters->Argc))
        ConsolePrint("[%s]", word);
    ConsolePrint("\n");
    return EFI_SUCCESS;
}

// fail NUMBER
EFI_STATUS Fail(Words words)
{
    // The error bit turns the number into a failure: "fail 14" returns EFI_NOT_FOUND.
    return static_cast<EFI_STATUS>(kStatusErrorBit | WideDecimalToNative(words[0]).Value);
}

// execute LINE [NAME=VALUE]...
EFI_STATUS Execute(Words words)
{
    Array<char16_t*> environment;
    // The shell expects the list of variables to end with a null pointer.
    TRY(Allocated(environment.AppendAll(words.subspan(1)) && environment.Append(nullptr)));
    EFI_STATUS status = EFI_NOT_STARTED;
    // Without NAME=VALUE words the environment is null, which lets the command use the shell's
    // current variables; an empty list would give it none. TRY handles a failure to execute, while
    // status receives the result of the command itself.
    TRY(gShell->Execute(&gImageHandle, words[0], words.size() > 1 ? environment.Data() : nullptr,
                        &status));
    ConsolePrint("status %lx\n", status);
    return EFI_SUCCESS;
}

// Shows the standard input as it arrives, two bytes at a time.
EFI_STATUS DumpInput(Words /*words*/)
{
    SHELL_FILE_HANDLE input = nullptr;
    // The shell gives this name to the standard input. Copy reaches the same input through the
    // handle in the parameters.
    TRY(gShell->OpenFileByName(u">i", &input, EFI_FILE_MODE_READ));
    uint16_t unit = 0;
    // The unit is cleared after each round, so that a last single byte is not mixed with the
    // previous one: a lone 0x41 prints as 0041. An error ends the loop just as the end of the
    // input does.
    for (size_t size = sizeof(unit); !IsError(gShell->ReadFile(input, &size, &unit)) && size > 0;
         unit = 0)
        ConsolePrint("%04x ", unit);
    ConsolePrint("\n");
    return gShell->CloseFile(input);
}

// Copies the standard input, which one read must hold, to the standard output.
EFI_STATUS Copy(Words /*words*/)
{
    // Zeroed, so that the test for a byte order mark also holds when nothing was read.
    char16_t text[256] = {};
    size_t size = sizeof(text);
    TRY(gShell->ReadFile(gParameters->StdIn, &size, text));
    // Drops a byte order mark. If the mark and "abc" arrive, size goes from 8 to 6 and writing
    // starts at text[1].
    const size_t mark = text[0] == 0xFEFF ? 1 : 0;
    size -= mark * sizeof(char16_t);
    return gShell->WriteFile(gParameters->StdOut, &size, text + mark);
}

// Takes the keys that are already waiting and does not wait for more: ReadKeyStroke fails as soon
// as there is none.
EFI_STATUS ShowKeys(Words /*words*/)
{
    EFI_INPUT_KEY key = {};
    while (!IsError(gSystemTable->ConIn->ReadKeyStroke(gSystemTable->ConIn, &key)))
        ConsolePrint("<%c>", key.UnicodeChar);
    ConsolePrint("\n");
    return EFI_SUCCESS;
}

// complain TEXT, of which only the first two characters are written.
EFI_STATUS Complain(Words words)
{
    // WriteFile counts bytes, so two characters are 4.
    size_t size = 2 * sizeof(char16_t);
    return gShell->WriteFile(gParameters->StdErr, &size, words[0]);
}

// count NUMBER: so many lines.
EFI_STATUS Count(Words words)
{
    // Lines are numbered from 1, so "count 0" prints nothing.
    for (uint64_t line = 1; line <= WideDecimalToNative(words[0]).Value; line++)
        ConsolePrint("line %d\n", line);
    return EFI_SUCCESS;
}

// Prints until the user breaks.
EFI_STATUS Spin(Words /*words*/)
{
    // CheckEvent does not block. It succeeds once the shell has signalled the break, and until
    // then the loop goes on.
    while (gBootServices->CheckEvent(gShell->ExecutionBreak) != EFI_SUCCESS) {
        ConsolePrint("spin\n");
        // The unit is microseconds, so this pauses for one millisecond between lines.
        gBootServices->Stall(1000);
    }
    return EFI_ABORTED;
}

// find PATTERN
EFI_STATUS Find(Words words)
{
    EFI_SHELL_FILE_INFO* head = TRY(Allocated(PoolNew<EFI_SHELL_FILE_INFO>().release()));
    // The head is an anchor without a file of its own. It must be a valid empty list before the
    // shell appends to it, and the walk below starts after it and ends on reaching it again.
    LinkInitAnchor(head->Link);
    // The status is kept and not returned at once, so that the list is freed on failure too.
    const EFI_STATUS status = gShell->OpenFileList(words[0], EFI_FILE_MODE_READ, &head);
    gShell->RemoveDupInFileList(&head);
    for (const LINK_NODE* link = head->Link.Next; link != &head->Link; link = link->Next)
        ConsolePrint("%s\n", ContainerOf<&EFI_SHELL_FILE_INFO::Link>(link)->FullName);
    gShell->FreeFileList(&head);
    return status;
}

// chdir DIRECTORY [MAPPING]
EFI_STATUS ChangeDirectory(Words words)
{
    // The shell takes the mapping before the directory, the reverse of the command line. A null
    // mapping stands for the current one.
    return gShell->SetCurDir(words.size() > 1 ? words[1] : nullptr, words[0]);
}

// delete NAME
EFI_STATUS Delete(Words words)
{
    return gShell->DeleteFileByName(words[0]);
}

// man COMMAND [SECTIONS]
EFI_STATUS ShowHelp(Words words)
{
    char16_t* text = nullptr;
    TRY(gShell->GetHelpText(words[0], words.size() > 1 ? words[1] : nullptr, &text));
    // The caller has to free the help text, so a temporary string takes it over for the print.
    ConsolePrint("%s", WideString::Adopt(text));
    return EFI_SUCCESS;
}

// name NAME: gives it to this image's GUID, and finds each by the other.
EFI_STATUS NameGuid(Words words)
{
    EFI_GUID guid = {};
    const char16_t* name = nullptr;
    // The name is registered first, then turned into a GUID, and that GUID back into a name. The
    // printed pair thus comes from the two lookups and not from the input.
    TRY(gShell->RegisterGuidName(&gThisImage.FileGuid, words[0]));
    TRY(gShell->GetGuidFromName(words[0], &guid));
    TRY(gShell->GetGuidName(&guid, &name));
    ConsolePrint("%g %s\n", guid, name);
    return EFI_SUCCESS;
}

// Prints the number of free pages.
EFI_STATUS ShowFreeMemory(Words /*words*/)
{
    // These 32 KiB are static to keep them off the stack, and of 64-bit elements to align the
    // descriptors. A larger map makes GetMemoryMap fail, and that status is returned.
    static uint64_t map[4096];
    size_t size = sizeof(map);
    size_t key = 0;
    size_t stride = 0;
    uint32_t version = 0;
    TRY(gBootServices->GetMemoryMap(&size, reinterpret_cast<EFI_MEMORY_DESCRIPTOR*>(map), &key,
                                    &stride, &version));
    uint64_t pages = 0;
    // Steps by the size the firmware reports, which may exceed that of the structure. Indexing an
    // array of descriptors would then read from the wrong places.
    for (size_t offset = 0; offset < size; offset += stride) {
        const auto* range = PointerTo<EFI_MEMORY_DESCRIPTOR>(AddressOf(map) + offset);
        pages += range->Type == EfiConventionalMemory ? range->NumberOfPages : 0;
    }
    ConsolePrint("%ld\n", pages);
    return EFI_SUCCESS;
}

// table GUID FILE: installs the file's bytes as a configuration table, which stays after the probe.
EFI_STATUS InstallTable(Words words)
{
    const EFI_GUID guid = TRY(WideTextToGuid(words[0]));
    SHELL_FILE_HANDLE file = nullptr;
    TRY(gShell->OpenFileByName(words[1], &file, EFI_FILE_MODE_READ));
    uint64_t size = 0;
    // From here on the status is carried along instead of returned, so that the file is closed
    // whichever step fails.
    EFI_STATUS status = gShell->GetFileSize(file, &size);
    void* table = nullptr;
    if (!IsError(status))
        status = gBootServices->AllocatePool(EfiBootServicesData, size, &table);
    size_t read = size;
    if (!IsError(status))
        status = gShell->ReadFile(file, &read, table);
    gShell->CloseFile(file);
    // The buffer is not freed after the install, because the system table now points to it. Pool
    // memory outlives the image that allocated it.
    return IsError(status) ? status : gBootServices->InstallConfigurationTable(&guid, table);
}

// WordsNeeded counts the words after the action's name, and is the least number that Run may be
// given.
struct ACTION {
    WideView Name;
    size_t WordsNeeded;
    EFI_STATUS (*Run)(Words words);
};

constexpr ACTION kActions[] = {
    {u"args", 0, ShowArguments},
    {u"fail", 1, Fail},
    {u"execute", 1, Execute},
    {u"dump", 0, DumpInput},
    {u"copy", 0, Copy},
    {u"keys", 0, ShowKeys},
    {u"complain", 1, Complain},
    {u"count", 1, Count},
    {u"spin", 0, Spin},
    {u"find", 1, Find},
    {u"chdir", 1, ChangeDirectory},
    {u"delete", 1, Delete},
    {u"man", 1, ShowHelp},
    {u"name", 1, NameGuid},
    {u"free", 0, ShowFreeMemory},
    {u"table", 2, InstallTable},
};

// Finds the shell and this image's parameters, then runs the first action that fits. An unknown
// name and too few words both end in EFI_INVALID_PARAMETER, while extra words are let through.
EFI_STATUS Main()
{
    gShell = TRY(Require(LocateProtocolOrNull<EFI_SHELL_PROTOCOL>(), EFI_NOT_STARTED));
    gParameters =
        TRY(Require(ProtocolOn<EFI_SHELL_PARAMETERS_PROTOCOL>(gImageHandle), EFI_NOT_STARTED));
    const Words words(gParameters->Argv, gParameters->Argc);
    for (const ACTION& action : kActions) {
        // The 2 stands for the program's name and the action: "fail 5" makes three words, just
        // enough, and Run gets "5" alone. The size is tested first, so that words[1] is not read
        // when it is absent.
        if (words.size() >= 2 + action.WordsNeeded && action.Name == words[1])
            return action.Run(words.subspan(2));
    }
    return EFI_INVALID_PARAMETER;
}

} // namespace

const IMAGE_ENTRY_SETTINGS gImageEntrySettings = {.Entry = Main};
