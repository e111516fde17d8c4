// type: prints files as ASCII or UCS-2 text.
#include "base/scope.h"
#include "shell/commands/standard/level3/commands.h"
#include "shell/commands/standard/level3/matching_files.h"
#include "shell/commands/standard/level3/text_decoder.h"

namespace shell::level3 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {{u"-a"}, {u"-u"}};
constexpr size_t kChunkSize = 4096;

EFI_STATUS PrintFileContents(SHELL_FILE_HANDLE file, ENCODING encoding)
{
    const auto buffer = TRY(Allocated(PoolArray<uint8_t>::AllocateUncleared(kChunkSize)));
    const Deferred endLine([] { WriteToStandardOutput(u"\r\n"); });
    TextDecoder decoder(encoding);
    LibSetFilePosition(file, 0);
    for (size_t filled = kChunkSize; filled == kChunkSize && !CommandWasBroken();) {
        const Bytes chunk = TRY(LibReadFile(file, buffer));
        const WideString text = TRY(Allocated(decoder.Decode(chunk)));
        TRY(WriteToStandardOutput(text));
        filled = chunk.size();
    }
    return EFI_SUCCESS;
}

EFI_STATUS TypeFile(const Call& call, const EFI_SHELL_FILE_INFO& file)
{
    if (IsDirectoryByInfo(file.Handle) == EFI_SUCCESS)
        return call.Fail(EFI_NOT_FOUND, Msg::IsDirectory, file.FileName);
    const ENCODING forced = call.FlagPresent(u"-a")   ? ENCODING::Ascii
                            : call.FlagPresent(u"-u") ? ENCODING::Ucs2
                                                      : ENCODING::Unknown;
    if (IsError(PrintFileContents(file.Handle, forced)))
        return call.Refuse(Msg::OperationFailed, file.FileName);
    return EFI_SUCCESS;
}

EFI_STATUS Type(const Call& call)
{
    if (call.FlagPresent(u"-a") && call.FlagPresent(u"-u"))
        return call.InvalidArgument(u"-a & -u");
    return ForEachMatchingFile(call, EFI_FILE_MODE_READ, Msg::CannotOpenFile, TypeFile);
}

} // namespace

const COMMAND kType = {
    .Name = u"type",
    .Help = Msg::TypeHelp,
    .Options = kOptions,
    .IgnoresHelpFlag = true,
    .Run = Type,
};

} // namespace shell::level3
