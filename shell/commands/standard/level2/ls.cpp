// ls: lists files, for people or as standard-format records.
#include "base/path.h"
#include "shell/commands/standard/level2/clock.h"
#include "shell/commands/standard/level2/paths.h"
#include "shell/support/collation.h"
#include "shell/support/file_search.h"

namespace shell::level2 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {{u"-r"}, {u"-a", OptionKindPrefix}, {u"-sfo"}};

constexpr WideView kAttributeLetters = u"adhrs";
constexpr uint64_t kAttributeBits[] = {EFI_FILE_ARCHIVE, EFI_FILE_DIRECTORY, EFI_FILE_HIDDEN,
                                       EFI_FILE_READ_ONLY, EFI_FILE_SYSTEM};

struct ATTRIBUTE_FILTER {
    uint64_t Required = 0;
    uint64_t Forbidden = 0;

    bool Passes(uint64_t bits) const { return (bits & (Required | Forbidden)) == Required; }
};

struct LISTING {
    bool Recursive;
    bool Sfo;
    ATTRIBUTE_FILTER Filter;
    WideString Pattern;
    int16_t Zone;
    bool AnyShown = false;
};

struct TOTALS {
    uint64_t Files = 0;
    uint64_t Bytes = 0;
    uint64_t Directories = 0;
};

Result<ATTRIBUTE_FILTER> FilterOf(const Call& call)
{
    if (!call.FlagPresent(u"-a"))
        return ATTRIBUTE_FILTER{.Forbidden = EFI_FILE_HIDDEN | EFI_FILE_SYSTEM};
    const WideView letters = call.FlagValue(u"-a");
    uint64_t required = 0;
    for (const char16_t letter : letters) {
        const size_t index = kAttributeLetters.find(CharToLower(letter));
        if (index == WideView::npos)
            return call.Refuse(Msg::InvalidAttributes, letters);
        required |= kAttributeBits[index];
    }
    // Every letter, and one of them twice, is the same as none.
    const bool all = required == EFI_FILE_VALID_ATTR && letters.size() > kAttributeLetters.size();
    return ATTRIBUTE_FILTER{.Required = all ? 0 : required};
}

void PrintVolumeInfoRecord(WideView directory)
{
    Print(Msg::SfoHeader, kLs.Name);
    const Result<File> root = OpenVolumeOf(directory);
    if (const auto volume = root ? root->Info<EFI_FILE_SYSTEM_INFO>().ValueOr(nullptr) : nullptr) {
        PrintData(Msg::SfoVolume, ViewOf(volume->VolumeLabel), volume->VolumeSize,
                  volume->ReadOnly ? u"TRUE" : u"FALSE", volume->FreeSpace, volume->BlockSize);
    }
}

void PrintFileInfoRecord(const EFI_SHELL_FILE_INFO& entry, int16_t zone)
{
    const EFI_FILE_INFO& info = *entry.Info;
    const auto letter = [&](size_t index) {
        return kAttributeLetters.substr(index, info.Attribute & kAttributeBits[index] ? 1 : 0);
    };
    const EFI_TIME made = ConvertTimeToZone(info.CreateTime, zone);
    const EFI_TIME used = ConvertTimeToZone(info.LastAccessTime, zone);
    const EFI_TIME changed = ConvertTimeToZone(info.ModificationTime, zone);
    PrintData(Msg::SfoFile, entry.FullName, info.FileSize, info.PhysicalSize, //
              letter(0), letter(1), letter(2), letter(3), letter(4), made.Hour, made.Minute,
              made.Second, made.Day, made.Month, made.Year,                         //
              used.Hour, used.Minute, used.Second, used.Day, used.Month, used.Year, //
              changed.Hour, changed.Minute, changed.Second, changed.Day, changed.Month,
              changed.Year);
}

bool IsProgramName(WideView name)
{
    const WideView ending = name.substr(std::min(name.rfind(u'.'), name.size()));
    return WideCompareUpper(ending, u".nsh") == 0 || WideCompareUpper(ending, u".efi") == 0;
}

void PrintListEntry(const EFI_SHELL_FILE_INFO& entry, int16_t zone, TOTALS& totals)
{
    const EFI_FILE_INFO& info = *entry.Info;
    Print(Msg::ListLine, ConvertTimeToZone(info.ModificationTime, zone),
          IsDirectory(info) ? u"<DIR>" : u"", info.Attribute & EFI_FILE_READ_ONLY ? u'r' : u' ',
          info.FileSize);
    if (IsDirectory(info)) {
        totals.Directories++;
        PrintData(Msg::DirectoryName, entry.FileName);
    } else {
        totals.Files++;
        totals.Bytes += info.FileSize;
        PrintData(IsProgramName(entry.FileName) ? Msg::ProgramName : Msg::PlainName,
                  entry.FileName);
    }
}

EFI_STATUS PrintEntries(LISTING& listing, WideView directory, const FileList& entries)
{
    TOTALS totals;
    for (const EFI_SHELL_FILE_INFO& entry : entries) {
        TRY(Require(!CommandWasBroken(), EFI_ABORTED));
        if (!listing.Filter.Passes(entry.Info->Attribute) ||
            !gCollation->MetaiMatch(gCollation, entry.FileName, listing.Pattern.CStr()))
            continue;
        const bool veryFirst = !std::exchange(listing.AnyShown, true);
        if (listing.Sfo) {
            if (veryFirst)
                PrintVolumeInfoRecord(directory);
            PrintFileInfoRecord(entry, listing.Zone);
        } else {
            if (totals.Files + totals.Directories == 0)
                PrintData(Msg::ListHeader, directory);
            PrintListEntry(entry, listing.Zone, totals);
        }
    }
    if (totals.Files + totals.Directories > 0)
        Print(Msg::ListTotals, totals.Files, totals.Bytes, totals.Directories);
    return EFI_SUCCESS;
}

// Only a name that the user typed can fail to be a directory's own, and is then a pattern.
Result<FileList> EntriesBelow(WideView directory)
{
    Result<FileList> entries = EntriesOf(directory);
    if (entries.Status() != EFI_NOT_FOUND && entries.Status() != EFI_INVALID_PARAMETER)
        return entries;
    const WideString pattern = TRY(JoinPathAndName(directory, u"*"));
    FileList found;
    const EFI_STATUS status = gShellProtocol->FindFiles(pattern.CStr(), found.HeadPointer());
    if (status != EFI_NOT_FOUND && status != EFI_INVALID_PARAMETER)
        TRY(status);
    return found;
}

EFI_STATUS ListDirectory(LISTING& listing, WideView name)
{
    const WideString directory = TRY(JoinPathAndName(name, {}));
    FileList entries = TRY(EntriesBelow(directory));
    if (!listing.Sfo)
        TRY(OrderFileList(entries, ByFileName));
    TRY(PrintEntries(listing, directory, entries));
    if (!listing.Recursive)
        return EFI_SUCCESS;

    TRY(OrderFileList(entries, ByFullName));
    for (const EFI_SHELL_FILE_INFO& entry : entries) {
        if (!IsDirectory(*entry.Info) || IsDotEntry(entry))
            continue;
        // One that cannot be read is passed over.
        const EFI_STATUS status = ListDirectory(listing, entry.FullName);
        if (status == EFI_ABORTED || status == EFI_OUT_OF_RESOURCES)
            return status;
    }
    return EFI_SUCCESS;
}

// Leaves the directory in `path`, and gives what stood behind it.
WideString TakeLastElement(WideString& path)
{
    WideString element = path.Clone();
    PathDropLastElement(path);
    element.Remove(0, std::min(path.Length(), element.Length()));
    return element;
}

void PrintEmptyDirectory(const LISTING& listing, WideView directory)
{
    if (listing.Sfo)
        return PrintVolumeInfoRecord(directory);
    PrintData(Msg::ListHeader, directory);
    Print(Msg::ListTotals, 0, 0, 0);
}

EFI_STATUS Ls(const Call& call)
{
    LISTING listing = {.Recursive = call.FlagPresent(u"-r"), .Sfo = call.FlagPresent(u"-sfo")};
    listing.Filter = TRY(FilterOf(call));
    const WideView typed = ViewOf(call.Operand(0));
    if (MappingOf(typed).empty())
        TRY(RequireCurrentDirectory(call, EFI_NOT_FOUND));
    WideString path = TRY(MakeFullPath(typed));
    const bool wholeDirectory = NameIsDirectory(path) == EFI_SUCCESS;
    listing.Pattern = TRY(Allocated(wholeDirectory ? WideString(u"*") : TakeLastElement(path)));
    listing.Zone = ReadClock(call).ValueOr({.TimeZone = EFI_UNSPECIFIED_TIMEZONE}).TimeZone;

    const EFI_STATUS status = ListDirectory(listing, path);
    if (IsError(status))
        return status == EFI_ABORTED ? status : call.Fail(status, Msg::InvalidArgument, path);
    if (listing.AnyShown)
        return EFI_SUCCESS;
    if (!wholeDirectory)
        return call.Fail(EFI_NOT_FOUND, Msg::NothingListed, path);
    PrintEmptyDirectory(listing, path);
    return EFI_SUCCESS;
}

} // namespace

const COMMAND kLs = {
    .Name = u"ls",
    .Help = Msg::LsHelp,
    .Options = kOptions,
    .MostOperands = 1,
    .IgnoresHelpFlag = true,
    .Run = Ls,
};

} // namespace shell::level2
