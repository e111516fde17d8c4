#include <gtest/gtest.h>

#include "base/byte_reader.h"
#include "base/dxe/device_path.h"
#include "base/dxe/tpl.h"
#include "tests/support/firmware/firmware.h"
#include "uefi/memory_type_information.h"
#include "uefi/pe_image.h"
#include "uefi/protocol/load_file.h"
#include "uefi/protocol/loaded_image.h"

namespace {

class CoreImages : public testing::Test, public Firmware {
protected:
    static Result<EFI_HANDLE> LoadImage(Bytes file, DpView path = nullptr)
    {
        EFI_HANDLE image = nullptr;
        TRY(gBootServices->LoadImage(true, gImageHandle, path, file.data(), file.size(), &image));
        return image;
    }

    auto Resources() const
    {
        const auto* use = static_cast<MEMORY_TYPE_INFO_ENTRY*>(
            LookupSystemConfigTable(gMemoryTypeInformationGuid));
        const size_t handles = LocateAllHandles()->Size();
        return std::tuple(handles, HeapBlocks.size(), use[EfiConventionalMemory].NumberOfPages);
    }

    const std::vector<uint8_t> Hello = ImageFile("Hello");
};

TEST_F(CoreImages, ForeignAndDamagedFilesAreRefusedWithoutATrace)
{
    const size_t pe = ReadAt<IMAGE_DOS_HEADER>(Hello)->PeHeaderOffset;
    const size_t optional = pe + sizeof(IMAGE_PE_HEADER);
    const std::pair<size_t, uint16_t> changes[] = {
        {0, 0},
        {pe + offsetof(IMAGE_PE_HEADER, Machine), IMAGE_FILE_MACHINE_I386},
        {pe + offsetof(IMAGE_PE_HEADER, NumberOfSections), UINT16_MAX},
        {optional + offsetof(IMAGE_OPTIONAL_HEADER64, Subsystem), 3},
        {optional + offsetof(IMAGE_OPTIONAL_HEADER64, AddressOfEntryPoint) + 2, INT16_MAX},
        {optional + offsetof(IMAGE_OPTIONAL_HEADER64, SizeOfImage) + 2, INT16_MAX},
        {optional + offsetof(IMAGE_OPTIONAL_HEADER64, SizeOfImage), 2 * EFI_PAGE_SIZE},
    };
    const auto before = Resources();
    for (const auto& [offset, value] : changes) {
        std::vector<uint8_t> file = Hello;
        WriteAt(file, offset, value);
        EXPECT_FALSE(LoadImage(file)) << offset;
    }
    EXPECT_FALSE(LoadImage(Bytes(Hello).first(Hello.size() / 2)));
    EXPECT_EQ(Resources(), before);
}

TEST_F(CoreImages, ExitReturnsItsStatusAndDataAndRestoresThePriority)
{
    const auto before = Resources();
    EFI_HANDLE image = *LoadImage(ImageFile("DxeProbe"));
    char16_t options[] = u"exit";
    auto* loaded = ProtocolOn<EFI_LOADED_IMAGE_PROTOCOL>(image);
    loaded->LoadOptions = options;
    loaded->LoadOptionsSize = sizeof(options);

    size_t size = 0;
    char16_t* text = nullptr;
    EXPECT_EQ(gBootServices->StartImage(image, &size, &text), EFI_ACCESS_DENIED);
    EXPECT_EQ(TextIn<char16_t>(BytesAt(text, size)), u"farewell");
    EXPECT_EQ(CurrentTpl(), TPL_APPLICATION);
    PoolRelease(text);

    EXPECT_EQ(gBootServices->Exit(*LoadImage(Hello), EFI_SUCCESS, 0, nullptr), EFI_SUCCESS);
    EXPECT_EQ(Resources(), before);
}

TEST_F(CoreImages, OnlyADriverWithAnUnloadRoutineIsUnloaded)
{
    EXPECT_EQ(gBootServices->UnloadImage(gImageHandle), EFI_UNSUPPORTED);
    EXPECT_EQ(gBootServices->UnloadImage(Load("SampleDriver")), EFI_SUCCESS);
    const auto before = Resources();
    for (int round = 0; round < 100; round++)
        ASSERT_EQ(gBootServices->UnloadImage(Load("SampleDriver")), EFI_SUCCESS);
    EXPECT_EQ(Resources(), before);
}

TEST_F(CoreImages, AnImageComesThroughLoadFileOrNotAtAll)
{
    struct SERVER {
        Bytes File;
        EFI_LOAD_FILE_PROTOCOL Protocol = {Forward<&SERVER::Protocol, &SERVER::Serve>};

        EFI_STATUS Serve(DpView, bool, size_t* size, void* buffer) const
        {
            TRY(Require(std::exchange(*size, File.size()) >= File.size(), EFI_BUFFER_TOO_SMALL));
            CopyBytes(MutableBytesAt(buffer, *size), File);
            return EFI_SUCCESS;
        }
    } server = {Hello};
    const DpOwner devicePath = TextToDp(u"Ctrl(7)");
    EFI_HANDLE device = nullptr;
    InstallProtocols(device, {devicePath.get(), &server.Protocol});
    const DpOwner path = DpForFileName(device, u"hello.efi");

    const auto before = Resources();
    Result<EFI_HANDLE> image = EFI_NOT_READY;
    Sweep(AllocationFault, [&] {
        image = LoadImage({}, path.get());
        if (AllocationFault.HasStruck()) {
            EXPECT_EQ(image.Status(), EFI_OUT_OF_RESOURCES);
            EXPECT_EQ(Resources(), before);
        }
    });
    const auto* loaded = ProtocolOn<EFI_LOADED_IMAGE_PROTOCOL>(*image);
    EXPECT_EQ(loaded->DeviceHandle, device);
    EXPECT_EQ(loaded->ImageCodeType, EfiLoaderCode);
    EXPECT_TRUE(DpEqual(loaded->FilePath, DpNextNode(path.get())));
    EXPECT_EQ(gBootServices->StartImage(*image, nullptr, nullptr), EFI_SUCCESS);
    EXPECT_NE(Console().find("Hello from an image"), std::string::npos);
}

} // namespace
