// eficompress and efidecompress. Both touch the output only once the result is in memory.
#include "shell/commands/diagnostic/debug/commands.h"
#include "shell/commands/diagnostic/debug/compressor.h"
#include "shell/commands/diagnostic/debug/decompression.h"
#include "shell/support/file_search.h"
#include "shell/support/shell_file.h"

namespace shell::debug1 {
namespace {

EFI_STATUS ReportFailure(Msg message, EFI_STATUS cause)
{
    Print(message, cause);
    return cause == EFI_OUT_OF_RESOURCES ? cause : EFI_DEVICE_ERROR;
}

// Also refuses a directory as the output.
Result<PoolArray<uint8_t>> ReadInput(const Call& call, Msg failure)
{
    const char16_t* name = call.Operand(0);
    const WideString path = SearchFileAlongPath(name);
    if (!path)
        return call.Fail(EFI_NOT_FOUND, Msg::FileNotFound, name);
    if (NameIsDirectory(call.Operand(1)) == EFI_SUCCESS)
        return call.Refuse(Msg::NoDirectories, call.Operand(1));

    const Result<ShellFile> file = OpenFileByPathName(path);
    const Result<uint64_t> size = file ? LibGetFileSize(*file) : file.Status();
    if (!size)
        return call.Fail(EFI_NOT_FOUND, Msg::CannotOpenFile, name);
    TRY(Require(*size <= UINT32_MAX, EFI_BAD_BUFFER_SIZE));

    Result<PoolArray<uint8_t>> contents = ReadWholeFile(*file);
    if (contents.Status() == EFI_OUT_OF_RESOURCES)
        return ReportFailure(failure, EFI_OUT_OF_RESOURCES);
    if (!contents)
        return call.Fail(EFI_DEVICE_ERROR, Msg::ReadError, name);
    return contents;
}

EFI_STATUS WriteOutput(const Call& call, ShellFile& file, Bytes data)
{
    const bool longer = LibGetFileSize(file).ValueOr(0) > data.size();
    if (IsError(LibWriteFile(file, data)) ||
        (longer && IsError(SetFileSizeByInfo(file, data.size()))) || IsError(file.Close()))
        return call.Fail(EFI_DEVICE_ERROR, Msg::WriteError, call.Operand(1));
    return EFI_SUCCESS;
}

Result<PoolArray<uint8_t>> Compress(Bytes input)
{
    const size_t size = TRY(CompressUefiStream(input, {}));
    auto stream = TRY(Allocated(PoolArray<uint8_t>::AllocateUncleared(size)));

    // When memory is short, the second run may cut its blocks elsewhere.
    const size_t written = TRY(CompressUefiStream(input, stream));
    TRY(Allocated(written <= size));
    stream.Truncate(written);
    return stream;
}

EFI_STATUS Eficompress(const Call& call)
{
    const PoolArray<uint8_t> input = TRY(ReadInput(call, Msg::CannotCompress));
    const auto stream = Compress(input);
    if (!stream)
        return ReportFailure(Msg::CannotCompress, stream.Status());

    Result<ShellFile> output = OpenFileByPathName(call.Operand(1), kFileCreate);
    if (!output)
        return call.Fail(EFI_NOT_FOUND, Msg::CannotOpenFile, call.Operand(1));
    return WriteOutput(call, *output, *stream);
}

EFI_STATUS Efidecompress(const Call& call)
{
    const PoolArray<uint8_t> input = TRY(ReadInput(call, Msg::CannotDecompress));
    const auto stream = CompressedStream::Open(input);
    if (!stream || stream->OriginalSize() == 0) {
        Print(Msg::NotCompressed, call.Operand(0));
        return stream ? EFI_NOT_FOUND : ReportFailure(Msg::CannotDecompress, stream.Status());
    }
    const auto original = stream->Decompress();
    if (!original)
        return ReportFailure(Msg::CannotDecompress, original.Status());

    Result<ShellFile> output = OpenFileByPathName(call.Operand(1), kFileCreate);
    if (!output) {
        Print(Msg::CannotOpenOutput, call.Operand(1), output.Status());
        return ReportFailure(Msg::CannotDecompress, output.Status());
    }
    return WriteOutput(call, *output, *original);
}

} // namespace

const COMMAND kEficompress = {
    .Name = u"eficompress",
    .Help = Msg::EficompressHelp,
    .FewestOperands = 2,
    .MostOperands = 2,
    .Run = Eficompress,
};

const COMMAND kEfidecompress = {
    .Name = u"efidecompress",
    .Help = Msg::EfidecompressHelp,
    .FewestOperands = 2,
    .MostOperands = 2,
    .Run = Efidecompress,
};

} // namespace shell::debug1
