#include "standin/core/images.h"

#include "base/dxe/file_buffer.h"
#include "base/dxe/protocol.h"
#include "base/list.h"
#include "base/pdb_path.h"
#include "base/pe_loader.h"
#include "base/scope.h"
#include "standin/core/board.h"
#include "standin/core/events.h"
#include "standin/core/handles.h"
#include "standin/core/protocols.h"
#include "standin/core/system.h"
#include "uefi/protocol/hii_database.h"

namespace standin::core {
namespace {

struct IMAGE {
    LINK_NODE Link;
    EFI_HANDLE Handle;
    EFI_LOADED_IMAGE_PROTOCOL Info;
    Pages Memory;
    DpOwner FullPath;
    DpOwner FilePath;
    const void* HiiPackages;
    board::IMAGE_CODE Code;
    PoolPtr<EFI_RUNTIME_IMAGE_ENTRY> RuntimeEntry;
    bool Started;
    void* WayOut; // while its entry point runs
    PoolArray<uint8_t> ExitData;

    ~IMAGE()
    {
        if (Code.Entry)
            board::UnbindImage(Code);
    }

    MutableBytes Span() const { return MutableBytesAt(Info.ImageBase, Info.ImageSize); }
    bool IsApplication() const { return Info.ImageCodeType == EfiLoaderCode; }

    EFI_STATUS Publish(EFI_STATUS (*change)(EFI_HANDLE&, std::initializer_list<PROTOCOL_INTERFACE>))
    {
        return change(Handle,
                      {&Info,
                       {gLoadedImageDevicePathProtocolGuid, FullPath.get()},
                       HiiPackages ? PROTOCOL_INTERFACE(gHiiPackageListProtocolGuid, HiiPackages)
                                   : PROTOCOL_INTERFACE()});
    }
};

constexpr struct IMAGE_KIND {
    uint16_t Subsystem;
    EFI_MEMORY_TYPE CodeType;
    EFI_MEMORY_TYPE DataType;
} kImageKinds[] = {
    {IMAGE_SUBSYSTEM_EFI_APPLICATION, EfiLoaderCode, EfiLoaderData},
    {IMAGE_SUBSYSTEM_EFI_BOOT_SERVICE_DRIVER, EfiBootServicesCode, EfiBootServicesData},
    {IMAGE_SUBSYSTEM_EFI_RUNTIME_DRIVER, EfiRuntimeServicesCode, EfiRuntimeServicesData},
};

constinit OwningList<&IMAGE::Link> gImages;
constinit IMAGE* gRunning = nullptr;

Result<IMAGE*> ImageOf(EFI_HANDLE handle)
{
    const Critical critical;
    return Require(gImages.Find([handle](const IMAGE& image) { return image.Handle == handle; }),
                   EFI_INVALID_PARAMETER);
}

Result<PoolPtr<IMAGE>> NewImage(const IMAGE_KIND& kind, EFI_HANDLE parent)
{
    PoolPtr<IMAGE> image = TRY(Allocated(PoolNew<IMAGE>()));
    image->Info = {.Revision = EFI_LOADED_IMAGE_PROTOCOL_REVISION,
                   .ParentHandle = parent,
                   .SystemTable = gSystemTable,
                   .ImageCodeType = kind.CodeType,
                   .ImageDataType = kind.DataType};
    return image;
}

Result<EFI_HANDLE> Admit(PoolPtr<IMAGE> image)
{
    const Critical critical;
    TRY(image->Publish(InstallProtocols));
    if (image->RuntimeEntry) {
        *image->RuntimeEntry = {image->Info.ImageBase, image->Info.ImageSize, nullptr,
                                image->Handle};
        LinkInsertBack(gRuntimeArch->ImageHead, image->RuntimeEntry->Link);
    }
    return gImages.InsertBack(std::move(image)).Handle;
}

EFI_STATUS PlaceInMemory(IMAGE& image, const PE_IMAGE_LOAD_CONTEXT& file)
{
    const size_t alignment = std::max<size_t>(file.SectionAlignment, EFI_PAGE_SIZE);
    const size_t pages =
        PagesFor(file.ImageSize + (file.RelocationsStripped ? 0 : alignment - EFI_PAGE_SIZE));
    uint64_t address = file.LinkedAddress;
    TRY(gBootServices->AllocatePages(file.RelocationsStripped ? AllocateAddress : AllocateAnyPages,
                                     image.Info.ImageCodeType, pages, &address));
    image.Memory = Pages::Adopt(PointerTo(address), pages);
    image.Info.ImageBase =
        PointerTo(file.RelocationsStripped ? address : AlignUp(address, alignment));
    image.Info.ImageSize = file.ImageSize;

    TRY(::LoadImage(file, image.Span()));
    TRY(RelocateImage(file, image.Span()));
    if (const std::optional<Bytes> packages = FindHiiResource(file, image.Span()))
        image.HiiPackages = packages->data();
    image.Code = TRY(board::BindImage(image.Span(), file.EntryPoint));
    return EFI_SUCCESS;
}

// The first images are loaded before the device-path utilities are there.
Result<DpOwner> CopyOf(DpView path)
{
    const Bytes bytes = DpBytes(path);
    return Allocated(
        DpOwner(static_cast<EFI_DEVICE_PATH_PROTOCOL*>(PoolDup(bytes.size(), bytes.data()))));
}

EFI_STATUS NoteOrigin(IMAGE& image, DpView path)
{
    image.FullPath = TRY(CopyOf(path));
    image.Info.DeviceHandle = LocateDevice(gDevicePathProtocolGuid, path).ValueOr(nullptr);
    image.FilePath = TRY(CopyOf(path));
    image.Info.FilePath = image.FilePath.get();
    return EFI_SUCCESS;
}

void Discard(IMAGE& image)
{
    {
        const Critical critical;
        ForgetOpensBy(image.Handle);
    }
    const auto uninstall = [](EFI_HANDLE& handle,
                              std::initializer_list<PROTOCOL_INTERFACE> protocols) {
        return UninstallProtocols(handle, protocols);
    };
    // Whoever will not let go of its record must be able to go on using it.
    if (IsError(image.Publish(uninstall)))
        return;

    const Critical critical;
    if (image.RuntimeEntry)
        LinkUnlink(image.RuntimeEntry->Link);
    gImages.Remove(image);
}

} // namespace

EFI_STATUS AdoptCoreImage()
{
    PoolPtr<IMAGE> image = TRY(NewImage(kImageKinds[1], nullptr));
    image->Info.ImageBase = const_cast<uint8_t*>(board::CoreImage().data());
    image->Info.ImageSize = board::CoreImage().size();
    image->Started = true;
    gImageHandle = TRY(Admit(std::move(image)));
    return EFI_SUCCESS;
}

Result<EFI_HANDLE> LoadImageFrom(Bytes bytes, DpView path, EFI_HANDLE parent)
{
    const PE_IMAGE_LOAD_CONTEXT file = TRY(GetImageInfo(bytes));
    const IMAGE_KIND* kind =
        std::find_if(std::begin(kImageKinds), std::end(kImageKinds),
                     [&file](const IMAGE_KIND& row) { return row.Subsystem == file.ImageType; });
    TRY(Require(file.Machine == IMAGE_FILE_MACHINE_AMD64 && kind != std::end(kImageKinds),
                EFI_UNSUPPORTED));

    PoolPtr<IMAGE> image = TRY(NewImage(*kind, parent));
    TRY(PlaceInMemory(*image, file));
    if (path)
        TRY(NoteOrigin(*image, path));
    if (kind->CodeType == EfiRuntimeServicesCode)
        image->RuntimeEntry = TRY(Allocated(NewForRuntime<EFI_RUNTIME_IMAGE_ENTRY>()));
    return Admit(std::move(image));
}

EFI_STATUS LoadImage(bool bootPolicy, EFI_HANDLE parent, DpView path, const void* source,
                     size_t sourceSize, EFI_HANDLE* handle)
{
    TRY(Require(handle && (!path || DpIsValid(path)), EFI_INVALID_PARAMETER));
    TRY(ImageOf(parent));
    TRY(Require(source || path, EFI_NOT_FOUND));
    PoolArray<uint8_t> file;
    if (!source)
        file = TRY(FileBufferFromDevicePath(bootPolicy, path));
    *handle = TRY(LoadImageFrom(source ? BytesAt(source, sourceSize) : Bytes(file), path, parent));
    return EFI_SUCCESS;
}

EFI_STATUS StartImage(EFI_HANDLE handle, size_t* exitDataSize, char16_t** exitData)
{
    IMAGE* image = TRY(ImageOf(handle));
    TRY(Require(!std::exchange(image->Started, true), EFI_INVALID_PARAMETER));

    const ScopedValue running(gRunning, image);
    const EFI_TPL tpl = Critical().Previous();
    const EFI_STATUS status =
        board::CallImage(image->Code.Entry, handle, gSystemTable, &image->WayOut);
    image->WayOut = nullptr;
    RestoreTpl(tpl);

    if (exitDataSize && exitData) {
        *exitDataSize = image->ExitData.Size();
        *exitData = reinterpret_cast<char16_t*>(image->ExitData.Release());
    }
    if (image->IsApplication() || IsError(status))
        Discard(*image);
    return status;
}

EFI_STATUS Exit(EFI_HANDLE handle, EFI_STATUS status, size_t exitDataSize, char16_t* exitData)
{
    IMAGE* image = TRY(ImageOf(handle));
    if (!image->Started)
        return UnloadImage(handle);
    TRY(Require(image == gRunning, EFI_INVALID_PARAMETER));
    image->ExitData = PoolArray<uint8_t>::Adopt(reinterpret_cast<uint8_t*>(exitData), exitDataSize);
    board::LeaveImage(image->WayOut, status);
}

EFI_STATUS UnloadImage(EFI_HANDLE handle)
{
    IMAGE* image = TRY(ImageOf(handle));
    if (image->Started) {
        TRY(Require(image->Info.Unload && !image->WayOut, EFI_UNSUPPORTED));
        TRY(image->Info.Unload(handle));
    }
    Discard(*image);
    return EFI_SUCCESS;
}

std::optional<CODE_PLACE> PlaceOfCode(uint64_t address)
{
    for (const IMAGE& image : gImages) {
        const uint64_t offset = address - AddressOf(image.Info.ImageBase);
        if (offset >= image.Info.ImageSize)
            continue;
        NarrowView file = ViewOf(FindImagePdbPath(image.Span()));
        file.remove_prefix(file.find_last_of("/\\") + 1);
        return CODE_PLACE{file.empty() ? "an image without a name" : TakeField(file, '.'), offset};
    }
    return std::nullopt;
}

} // namespace standin::core
