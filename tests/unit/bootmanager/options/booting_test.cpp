/*
 * Boots real test images through the boot manager and judges it by what they print. The fixture
 * can build a partitioned disk with an image on it, and one helper runs a device path as a load
 * option and returns either the console text or the status. Around this the tests put fake
 * protocols for USB devices, network loaders and driver health, to cover how a shortened path is
 * completed, how unhealthy drivers are treated before the boot, how failures are reported and how
 * hot keys choose an option.
 */
#include "base/byte_reader.h"
#include "base/dxe/file.h"
#include "base/hii/package_list.h"
#include "bootmanager/options/boot.h"
#include "bootmanager/options/describe.h"
#include "bootmanager/options/hot_keys.h"
#include "bootmanager/options/path_list.h"
#include "tests/apps/sample_form/texts.h"
#include "tests/support/disk_tools.h"
#include "tests/unit/bootmanager/options/options_test.h"
#include "uefi/pe_image.h"
#include "uefi/protocol/component_name.h"
#include "uefi/protocol/driver_health.h"
#include "uefi/protocol/usb_io.h"

namespace boot {
namespace {

class Booting : public OptionsTest {
protected:
    // A disk whose one partition, HD(1,MBR,0xC0FFEE), holds \a.efi.
    EFI_HANDLE AddBootDisk()
    {
        // The partition starts at sector 64, which is the 32K offset given to mformat, and its
        // 4032 sectors end exactly at the 2 MiB of the image.
        RunOnImage(disk_, "printf 'label-id: 0xC0FFEE\\n64,,ef\\n' | sfdisk -q $f && "
                          "mformat -i $f@@32K -T 4032 ::");

        Load("Storage");
        EFI_HANDLE handle = AddDisk(disk_);
        // Connecting creates the partition and its file system, which the next line looks up.
        gBootServices->ConnectController(handle, nullptr, nullptr, true);
        const DpOwner file = DpForFileName(HandlesWith(gSimpleFileSystemProtocolGuid)[0], u"a.efi");
        EXPECT_EQ(OpenFileByDp(file.get(), kFileCreate)->Write(ImageFile("Hello")), EFI_SUCCESS);
        return handle;
    }

    // A failure becomes the low byte of the status in decimal, so "14" means not found and "3"
    // unsupported.
    std::string Boot(DpView path)
    {
        LOAD_OPTION_RECORD option = Option(u"Test", path, BytesOf(u"data"));
        BootLoadOption(option);
        return IsError(option.Status) ? std::to_string(option.Status & 0xFF) : Console();
    }

    // The image prints its load options, so the bracketed word proves that the option's data
    // reached it.
    static constexpr char kGreeting[] = "Hello from an image [data]\n";
    std::vector<uint8_t> disk_ = std::vector<uint8_t>(2 * kMiB);
};

TEST_F(Booting, APartitionIsFoundAgainAfterItsDiskHasMoved)
{
    constexpr EFI_GUID kCache = "fab7e9e1-39dd-4f2b-8408-e20e906cb6de"_guid;
    // Start and size are 0, so the partition has to be recognised by its number and signature.
    const DpView shortForm = Path(u"HD(1,MBR,0xC0FFEE,0,0)/a.efi");
    EFI_HANDLE first = AddBootDisk();
    // An unreadable cache must not keep the partition from being found.
    WriteVariable(u"HDDP", kCache, kNonVolatileBootOnly, BytesOf("rubbish"));
    EXPECT_EQ(Boot(shortForm), kGreeting);
    // BootCurrent has to be gone again once the image has returned.
    EXPECT_FALSE(ReadGlobalVariableAlloc(u"BootCurrent"));
    EXPECT_TRUE(ReadGlobalVariableAlloc(u"Boot0000") && Listing().empty());

    // Without its block device and device path the old disk can no longer be found, so the cached
    // path leads nowhere.
    ASSERT_EQ(
        UninstallProtocols(first, {ProtocolOn<EFI_BLOCK_IO_PROTOCOL>(first), DpOfHandle(first)}),
        EFI_SUCCESS);
    EFI_HANDLE moved = AddDisk(disk_);
    EXPECT_EQ(Boot(shortForm), kGreeting);
    const PathList cache = *ReadPathList(u"HDDP", kCache);
    // The cache now holds both places, with the latest in front.
    EXPECT_TRUE(cache.Size() == 2 && DpStartsWith(cache[0].get(), DpNodeBytes(DpOfHandle(moved))));

    EXPECT_EQ(Boot(Path(u"a.efi")), kGreeting);
    // The disk has no loader under a default name, so its bare path finds nothing.
    EXPECT_EQ(Boot(DpOfHandle(moved)), "14");
    EXPECT_EQ(Boot(Path(u"BBS(HD,Legacy,0)")), "3");

    // Taken before the option is built; the option is emptied again before the final count, so
    // that only leaked blocks make a difference.
    const size_t blocks = HeapBlocks.size();
    LOAD_OPTION_RECORD option = Option(u"Test", shortForm);
    Sweep(AllocationFault, [&] {
        BootLoadOption(option);
        const bool greeted = Console().find("Hello from an image") != std::string::npos;
        // A boot may fail only in a run in which an allocation really was refused.
        EXPECT_TRUE(greeted || (IsError(option.Status) && AllocationFault.HasStruck()));
    });
    option = {};
    EXPECT_EQ(HeapBlocks.size(), blocks);
}

TEST_F(Booting, AUsbDeviceIsKnownByItsClassOrItsSerialNumber)
{
    // Static, because the callback that hands it out captures nothing.
    static uint16_t english = 0x409;
    const EFI_USB_IO_PROTOCOL usb = {
        .UsbGetDeviceDescriptor =
            [](auto*, auto* device) {
                return *device = {.IdVendor = 1,
                                  .IdProduct = 2,
                                  .StrProduct = 1,
                                  .StrSerialNumber = 2},
                       EFI_SUCCESS;
            },
        .UsbGetInterfaceDescriptor =
            [](auto*, auto* interface) { return *interface = {.InterfaceClass = 8}, EFI_SUCCESS; },
        .UsbGetStringDescriptor =
            [](auto*, uint16_t, uint8_t index, char16_t** text) {
                // Index 0 means that there is no string. The others are allocated anew and
                // released to the caller, and the double blank in the product name must shrink to
                // one in the description.
                return index == 0
                           ? EFI_NOT_FOUND
                           : (*text = WideString(index == 1 ? u"Big  Stick" : u"SN42").Release(),
                              EFI_SUCCESS);
            },
        .UsbGetSupportedLanguages =
            [](auto*, uint16_t** table, uint16_t* size) {
                return *table = &english, *size = 2, EFI_SUCCESS;
            },
    };
    EFI_HANDLE stick = AddBootDisk();
    InstallProtocols(stick, {&usb});
    EXPECT_EQ(Text(DescribeBootHandle(stick)), "UEFI Big Stick SN42");

    const DpView file = Path(u"HD(1,MBR,0xC0FFEE,64,4032)/a.efi");
    const auto boot = [&](Bytes node, Bytes serial = {}) {
        return Boot(DpConcat(DpOfNode(node, serial).get(), file).get());
    };
    // 0xFFFF and 0xFF match anything, so product 2 and class 8 decide. The class comes from the
    // interface, as the device descriptor leaves it 0.
    EXPECT_EQ(boot(BytesOf(USB_CLASS_DEVICE_PATH{DpHeaderOf<USB_CLASS_DEVICE_PATH>(), 0xFFFF, 2, 8,
                                                 0xFF, 0xFF})),
              kGreeting);
    // Class 3 does not fit the stick's 8.
    EXPECT_EQ(boot(BytesOf(USB_CLASS_DEVICE_PATH{DpHeaderOf<USB_CLASS_DEVICE_PATH>(), 0xFFFF, 2, 3,
                                                 0xFF, 0xFF})),
              "14");
    const USB_WWID_DEVICE_PATH wwid = {DpHeaderOf<USB_WWID_DEVICE_PATH>(), 0, 1, 2};
    // The node's serial number need only match the end of the real one, here "42" of "SN42".
    EXPECT_EQ(boot(BytesOf(wwid), BytesOf(u"42")), kGreeting);
    EXPECT_EQ(boot(BytesOf(wwid), BytesOf(u"43")), "14");
    // A node cut down to its header lacks the fields to compare and must match nothing.
    EXPECT_EQ(boot(BytesOf(wwid.Header)), "14");
}

// A network boot's loader, which hands over its file whole.
struct LOADER : EFI_LOAD_FILE_PROTOCOL {
    explicit LOADER(std::vector<uint8_t> file) : EFI_LOAD_FILE_PROTOCOL{Load}, File(std::move(file))
    {}

    static EFI_STATUS Load(EFI_LOAD_FILE_PROTOCOL* self, DpView, bool, size_t* size, void* buffer)
    {
        // The cast back is valid because the protocol is the base of this struct and the loader
        // passes itself as self.
        auto& loader = *static_cast<LOADER*>(self);
        // A first call with size 0 only learns the length; it does not count as a download.
        TRY(Require(std::exchange(*size, loader.File.size()) > 0, EFI_BUFFER_TOO_SMALL));
        loader.Downloads++;
        MoveBytes(buffer, loader.File.data(), *size);
        return EFI_SUCCESS;
    }

    std::vector<uint8_t> File;
    int Downloads = 0;
};

// The first address names no network card, so both loaders may be asked. The first delivers a
// driver, which is not something to boot, and the search goes on to the application. The second
// address names card 02, so only the application is fetched again, which gives counts of 1 and 2.
TEST_F(Booting, EachLoaderOfAUriDownloadsOnce)
{
    LOADER driver(ImageFile("Storage")), application(ImageFile("Hello"));
    Device(Path(u"MAC(01,1)/IPv4(0.0.0.0)/Uri()"), &driver);
    Device(Path(u"MAC(02,1)/IPv4(0.0.0.0)/Uri()"), &application);

    EXPECT_EQ(Boot(Path(u"Uri(http://host/a.efi)")), kGreeting);
    // The address and name server differ from those in the device's own path, yet the card must
    // still be recognised.
    EXPECT_EQ(Boot(Path(u"MAC(02,1)/IPv4(10.0.0.1)/Dns(10.0.0.2)/Uri(http://host/a.efi)")),
              kGreeting);
    EXPECT_EQ(std::pair(driver.Downloads, application.Downloads), std::pair(1, 2));
}

// The file fits, but the image that its headers describe does not.
TEST_F(Booting, AnImageTooLargeToPlaceGivesTheSizeItAskedFor)
{
    // Just under 2 GiB, more than the test's memory can provide.
    constexpr uint32_t kHugeImage = 0x7FFFF000;
    std::vector<uint8_t> file = ImageFile("Hello");
    const auto peHeader = ReadAt<uint32_t>(file, offsetof(IMAGE_DOS_HEADER, PeHeaderOffset));
    ASSERT_TRUE(peHeader);
    // The optional header follows the PE header, whose own position is read from the start of the
    // file.
    const size_t field =
        *peHeader + sizeof(IMAGE_PE_HEADER) + offsetof(IMAGE_OPTIONAL_HEADER64, SizeOfImage);
    MoveBytes(file.data() + field, &kHugeImage, sizeof(kHugeImage));
    LOADER loader(std::move(file));
    Device(Path(u"MAC(02,1)/IPv4(0.0.0.0)/Uri()"), &loader);

    LOAD_OPTION_RECORD option = Option(u"Test", Path(u"Uri(http://host/a.efi)"), {});
    BootLoadOption(option);
    EXPECT_EQ(option.Status, EFI_OUT_OF_RESOURCES);
    EXPECT_TRUE(option.DidNotFitInMemory());
    // The size has to come from the image's headers, not from the length of the file, so that a
    // message can name it.
    EXPECT_EQ(option.UnaffordableSize, kHugeImage);
}

TEST_F(Booting, DriversAreRepairedFirstAndAHopelessOneDoesNotHoldTheBootUp)
{
    // The callbacks capture nothing, so what they share with the test must be static.
    static EFI_HANDLE patient = Device(Path(u"Pci(1,0)"));
    static EFI_DRIVER_HEALTH_STATUS state;
    static EFI_STATUS outcome;
    const EFI_DRIVER_HEALTH_PROTOCOL health = {
        [](auto*, EFI_HANDLE controller, EFI_HANDLE child, auto* status, auto...) {
            // A null controller asks about the driver as a whole; other controllers and children
            // are not managed by it.
            return *status = state,
                   Require((!controller || controller == patient) && !child, EFI_UNSUPPORTED);
        },
        [](auto*, EFI_HANDLE, EFI_HANDLE, auto notify) {
            notify(1, 2);
            // A successful repair heals the device, while a failed one leaves it asking for
            // repair.
            state = IsError(outcome) ? state : EfiDriverHealthStatusHealthy;
            return outcome;
        },
    };
    Device(Path(u"Pci(2,0)"), &health);

    // The console must show one notification in both cases, so a failed repair is not tried over
    // and over.
    for (const EFI_STATUS repair : {EFI_SUCCESS, EFI_DEVICE_ERROR}) {
        std::tie(state, outcome) = std::pair(EfiDriverHealthStatusRepairRequired, repair);
        Boot(Path(u"nothing.efi"));
        EXPECT_EQ(Console(), "[BDS]RepairNotify: 1/2\n");
    }
    for (const auto stubborn :
         {EfiDriverHealthStatusConfigurationRequired, EfiDriverHealthStatusReconnectRequired}) {
        state = stubborn;
        // The boot goes on in spite of the state and ends with not found for the missing file,
        // which shows that it did not wait for a cure.
        EXPECT_EQ(Boot(Path(u"nothing.efi")), "14");
    }
    state = EfiDriverHealthStatusRebootRequired;
    // Here the reset ends the process, so the boot has to run in a death test.
    EXPECT_DEATH(Boot(Path(u"nothing.efi")), "was reset");
}

TEST_F(Booting, AnUnhealthyControllerIsNamedWithItsMessages)
{
    // Keeps the strings registered until the test ends, since the messages refer to them by
    // handle.
    const RegisteredPackageList strings(
        RegisterHiiPackageList({}, nullptr, {sample::gStrings.Packages}));
    static const EFI_HII_HANDLE hii = strings.get();
    static EFI_HANDLE patient = Device(Path(u"Pci(1,0)"));
    const EFI_DRIVER_HEALTH_PROTOCOL health = {
        [](auto*, EFI_HANDLE controller, EFI_HANDLE child, auto* status, auto** messages, auto*) {
            *status = EfiDriverHealthStatusRepairRequired;
            // Asked about itself, the driver gives a state but no messages; those belong to the
            // controller.
            if (!controller)
                return EFI_SUCCESS;
            if (controller != patient || child)
                return EFI_UNSUPPORTED;
            // There are two entries for one message, because an entry without a handle ends the
            // list.
            PoolArray<EFI_DRIVER_HEALTH_HII_MESSAGE> list =
                PoolArray<EFI_DRIVER_HEALTH_HII_MESSAGE>::Allocate(2);
            list[0] = {hii, StringId(sample::Msg::Maker)};
            *messages = list.Release();
            return EFI_SUCCESS;
        },
        [](auto*, auto, auto, auto) { return EFI_DEVICE_ERROR; },
    };
    EFI_HANDLE driver = Device(Path(u"Pci(2,0)"), &health);

    // Reported before the repair is tried, and again after it failed.
    Boot(Path(u"nothing.efi"));
    // No name can be found for the controller yet, so its device path stands in.
    EXPECT_EQ(Console(), "Controller: Pci(0x1,0x0)\n  ACME\n"
                         "Controller: Pci(0x1,0x0)\n  ACME\n");

    // Once the driver can name its controllers, that name must replace the path. English comes
    // second among its languages, so the first one listed cannot simply be assumed.
    const EFI_COMPONENT_NAME2_PROTOCOL names = {
        .GetControllerName =
            [](auto*, EFI_HANDLE controller, auto, auto, const char16_t** name) {
                *name = u"Patient";
                return Require(controller == patient, EFI_UNSUPPORTED);
            },
        .SupportedLanguages = "fr;en",
    };
    // The names go on the driver's handle, the one that also carries its health protocol.
    ASSERT_EQ(InstallProtocols(driver, {{gComponentName2ProtocolGuid, &names}}), EFI_SUCCESS);
    Boot(Path(u"nothing.efi"));
    EXPECT_EQ(Console(), "Controller: Patient\n  ACME\nController: Patient\n  ACME\n");
}

TEST_F(Booting, AKeySequenceChoosesAnOptionUntilTheServiceStops)
{
    LOAD_OPTION_RECORD option = Option(u"Chosen", Path(u"a.efi"));
    // The option must be stored before the key sequence is registered, since the sequence refers
    // to it by its number, 0.
    AddLoadOptionToOrder(option);
    const EFI_KEY_DATA keys[] = {{{0, u'a'}}, {{SCAN_F5}}};
    ASSERT_EQ(RegisterHotKey(keys, 0), EFI_SUCCESS);
    const auto chooses = [&](const char* typed) {
        Type(typed);
        // Typed keys are picked up only as time passes, so the clock has to move before the choice
        // is taken.
        Advance(kTimerSecond);
        return TakeHotKeyOption().has_value();
    };
    // The escape sequence is F5, the second half of the sequence, and must not count alone.
    EXPECT_FALSE(chooses("\x1b[15~"));
    EXPECT_TRUE(chooses("a\x1b[15~"));
    StopHotKeyService();
    // The same keys that worked above have no effect after the stop.
    EXPECT_FALSE(chooses("a\x1b[15~"));
}

} // namespace
} // namespace boot
