// loadpcirom: starts the UEFI drivers in option ROM files.
#include "base/byte_reader.h"
#include "base/dxe/device_path.h"
#include "shell/commands/diagnostic/debug/commands.h"
#include "shell/commands/diagnostic/debug/decompression.h"
#include "shell/commands/diagnostic/debug/option_rom_images.h"
#include "shell/support/file_list.h"

namespace shell::debug1 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {{u"-nc"}};
constexpr size_t kImageNameChars = 280;

// This and the next give EFI_NOT_FOUND when nothing was started, or EFI_OUT_OF_RESOURCES.
EFI_STATUS StartDriver(const Call& call, Bytes driver, const char16_t* fileName, size_t index)
{
    WideString name;
    AppendFormat(name, u"%s[%d]", fileName, index);
    name.Truncate(kImageNameChars - 1);
    const DpOwner path = name ? DpForFileName(nullptr, name.CStr()) : nullptr;
    if (!path)
        return call.Fail(EFI_OUT_OF_RESOURCES, Msg::RomImageNotLoaded, fileName, index);

    EFI_HANDLE image = nullptr;
    const EFI_STATUS status = gBootServices->LoadImage(true, gImageHandle, path.get(),
                                                       driver.data(), driver.size(), &image);
    if (status == EFI_SECURITY_VIOLATION)
        gBootServices->UnloadImage(image);
    if (IsError(status))
        return call.Fail(EFI_NOT_FOUND, Msg::RomImageNotLoaded, fileName, index);
    if (IsError(gBootServices->StartImage(image, nullptr, nullptr)))
        return call.Fail(EFI_NOT_FOUND, Msg::RomImageNotStarted, fileName, index);
    return EFI_SUCCESS;
}

EFI_STATUS LoadImage(const Call& call, const ROM_IMAGE& image, const char16_t* fileName,
                     size_t index)
{
    const Bytes stored = RomDriverIn(image);
    TRY(Require(!stored.empty(), EFI_NOT_FOUND));
    if (image.Header.CompressionType != EFI_PCI_EXPANSION_ROM_HEADER_COMPRESSED)
        return StartDriver(call, stored, fileName, index);

    const auto stream = CompressedStream::Open(stored);
    const auto driver = stream ? stream->Decompress() : stream.Status();
    if (driver.Status() == EFI_OUT_OF_RESOURCES)
        return call.OutOfMemory();
    return driver ? StartDriver(call, *driver, fileName, index) : EFI_NOT_FOUND;
}

EFI_STATUS LoadPciRomImages(const Call& call, Bytes file, const char16_t* fileName)
{
    EFI_STATUS result = EFI_NOT_FOUND;
    ByteReader rom(file);
    for (size_t index = 0;; index++) {
        const Result<ROM_IMAGE> image = ReadRomImage(rom);
        if (image.Status() == EFI_VOLUME_CORRUPTED)
            call.Report(Msg::RomImageCorrupt, fileName, index);
        if (!image)
            return result;
        if (const EFI_STATUS status = LoadImage(call, *image, fileName, index);
            status != EFI_NOT_FOUND) {
            TRY(status);
            result = EFI_SUCCESS;
        }
        if ((image->Data.Indicator & PCI_DATA_STRUCTURE::kLastImage) || rom.AtEnd())
            return result;
    }
}

EFI_STATUS LoadFile(const Call& call, const EFI_SHELL_FILE_INFO& file)
{
    if (IsError(file.Status))
        return call.Refuse(Msg::CannotOpenFile, file.FullName);
    if (IsDirectoryByInfo(file.Handle) == EFI_SUCCESS)
        return call.Refuse(Msg::NoDirectories, file.FullName);
    const auto contents = ReadWholeFile(file.Handle);
    if (contents.Status() == EFI_OUT_OF_RESOURCES)
        return call.OutOfMemory();
    if (!contents)
        return call.Refuse(Msg::ReadError, file.FullName);

    const EFI_STATUS status = LoadPciRomImages(call, *contents, file.FullName);
    Print(Msg::RomLoadResult, file.FullName, status);
    return status;
}

EFI_STATUS LoadFiles(const Call& call)
{
    FileList files;
    for (const char16_t* pattern : call.Operands()) {
        if (IsError(OpenMatchingFiles(pattern, EFI_FILE_MODE_READ, files)))
            return call.Fail(EFI_ACCESS_DENIED, Msg::CannotOpenFile, pattern);
    }
    if (files.IsEmpty())
        return call.Fail(EFI_NOT_FOUND, Msg::FileNeeded);

    EFI_STATUS result = EFI_SUCCESS;
    for (const EFI_SHELL_FILE_INFO& file : files) {
        if (CommandWasBroken())
            break;
        if (const EFI_STATUS status = LoadFile(call, file); IsError(status))
            result = status;
    }
    return result;
}

void ConnectAllHandles()
{
    for (EFI_HANDLE handle : LocateAllHandles().ValueOr({})) {
        if (CommandWasBroken())
            break;
        gBootServices->ConnectController(handle, nullptr, nullptr, true);
    }
}

EFI_STATUS Loadpcirom(const Call& call)
{
    const EFI_STATUS status = LoadFiles(call);
    if (!call.FlagPresent(u"-nc"))
        ConnectAllHandles();
    return status;
}

} // namespace

const COMMAND kLoadpcirom = {
    .Name = u"loadpcirom",
    .Help = Msg::LoadpciromHelp,
    .Options = kOptions,
    .FewestOperands = 1,
    .Run = Loadpcirom,
};

} // namespace shell::debug1
