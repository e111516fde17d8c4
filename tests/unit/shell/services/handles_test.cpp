/*
 * Checks how the shell numbers handles, derives relations between them from recorded opens, names
 * protocols and describes a protocol's contents as text. The tests create handles through the base
 * class, whose in-memory boot services the shell code queries. Relations are read from a captured
 * database, and descriptions from protocols whose functions return deliberately awkward data.
 */
#include <gtest/gtest.h>

#include "base/format.h"
#include "shell/support/handle_database.h"
#include "shell/support/handle_numbers.h"
#include "shell/support/protocol_names.h"
#include "tests/unit/shell/services/services.h"
#include "uefi/protocol/adapter_information.h"
#include "uefi/protocol/debug_support.h"
#include "uefi/protocol/driver_binding.h"
#include "uefi/protocol/firmware_management.h"

namespace shell {
namespace {

using Handles = std::vector<EFI_HANDLE>;

// Has no display name until a test registers one, and serves elsewhere as a protocol the shell
// does not know.
constexpr EFI_GUID kMark = "3f1c9a70-64d2-4e0b-b5a3-7d08e2c6194f"_guid;

class ShellHandles : public ShellServicesTest {
protected:
    // Puts the protocol on a new handle and returns its description with color marks such as %H
    // and %N left in. The handle keeps the protocol's address, so the object must outlive the
    // call.
    template <typename PROTOCOL>
    static std::string Described(const PROTOCOL& protocol)
    {
        return Plain(DescribeProtocolOnHandle(NewHandle({&protocol}), PROTOCOL::kGuid, true));
    }
};

// Reads the list without looking at its status, so it is only for calls that must succeed.
Handles Listed(const Result<HandleList>& list)
{
    return Handles(list->begin(), list->end());
}

TEST_F(ShellHandles, NumbersAreNeverGivenTwice)
{
    EFI_HANDLE first = NewHandle({{kMark, nullptr}});
    const size_t number = HandleToNumber(first);
    // Handle numbers are read back as hexadecimal, hence %x.
    EXPECT_EQ(TextToHandle(Format("%x", number)), first);

    RemoveHandle(first);
    EXPECT_EQ(NumberToHandle(number), nullptr);
    // The freed number is skipped rather than reused: if the first handle was 2, this one is 3,
    // and 2 still leads nowhere afterwards.
    EXPECT_EQ(HandleToNumber(NewHandle({{kMark, nullptr}})), number + 1);
    EXPECT_EQ(NumberToHandle(number), nullptr);
}

TEST_F(ShellHandles, HandlesThatComeAndGoAreForgotten)
{
    const auto visit = [](size_t times) {
        for (size_t round = 0; round < times; round++) {
            EFI_HANDLE handle = NewHandle({{kMark, nullptr}});
            // A failure here leaves only the lambda, not the test around it.
            ASSERT_NE(HandleToNumber(handle), 0);
            RemoveHandle(handle);
        }
    };
    // The first thousand rounds let tables reach their working size, so the second thousand may
    // not add a single live allocation. The numbers still advance by one per handle.
    visit(1000);
    const size_t blocks = LiveAllocations();
    const size_t next = NextHandleNumber();
    visit(1000);
    EXPECT_LE(LiveAllocations(), blocks);
    EXPECT_EQ(NextHandleNumber(), next + 1000);
}

TEST_F(ShellHandles, RelationsComeFromTheOpens)
{
    const auto device = [] { return NewHandle({{kMark, nullptr}}); };
    const auto driver = [] { return NewHandle({{gDriverBindingProtocolGuid, nullptr}}); };
    EFI_HANDLE childless = device(), bus = device(), a = device(), b = device();
    EFI_HANDLE busDriver = driver(), otherDriver = driver();
    Open(childless, busDriver);
    // This driver only claims a child and never opens the bus for itself, yet it must count among
    // the drivers of the bus.
    Open(bus, otherDriver, a);
    Open(bus, busDriver);
    Open(bus, busDriver, b);
    Open(bus, busDriver, a);

    const HandleDatabase handles = *HandleDatabase::Capture();
    EXPECT_EQ(Listed(handles.ControllersOf(busDriver)), (Handles{childless, bus}));
    EXPECT_EQ(Listed(handles.ChildHandlesOfDriver(busDriver)), (Handles{a, b}));
    EXPECT_EQ(Listed(handles.ChildrenOf(otherDriver, bus)), Handles{a});
    // Both drivers list child a, but it appears once. Lists follow the order in which handles were
    // created, not opened: b was opened through busDriver before a.
    EXPECT_EQ(Listed(handles.ChildHandlesOfController(bus)), (Handles{a, b}));
    EXPECT_EQ(Listed(handles.DriversOf(bus)), (Handles{busDriver, otherDriver}));
    EXPECT_EQ(Listed(handles.ParentsOf(a)), Handles{bus});
    EXPECT_EQ(Listed(handles.ParentsOf(bus)), Handles{});
    // Asking for children with a null first handle is an error, not an empty list.
    EXPECT_EQ(handles.SelectHandlesByRole(nullptr, bus, HANDLE_ROLE_CHILD).Status(),
              EFI_INVALID_PARAMETER);
}

TEST_F(ShellHandles, FirstRowNamesAGuidAndNoNameIsReplaced)
{
    // Two names can share one GUID. Looking up mmcpu, in any case, finds the GUID, but turning
    // that back into a name gives the first row's SmmCpu.
    EXPECT_EQ(Plain(ProtocolNameOfGuid(*ProtocolGuidOfName(u"mmcpu"))), "SmmCpu");
    EXPECT_EQ(*ProtocolGuidOfName(u"SmartCardReader"), "d2b2b828-0826-48a7-b3df-983c006024f0"_guid);
    EXPECT_FALSE(ProtocolNameOfGuid({}));

    EXPECT_EQ(RegisterProtocolDisplayName(kMark, u"Mark"), EFI_SUCCESS);
    // A name once registered stays; the second attempt is refused and Mark still finds the GUID.
    EXPECT_EQ(RegisterProtocolDisplayName(kMark, u"Other"), EFI_ACCESS_DENIED);
    EXPECT_EQ(*ProtocolGuidOfName(u"MARK"), kMark);
    EXPECT_EQ(CopyKnownProtocolGuids()->Back(), kMark);
}

// Two descriptors of version 3, and a count of nine.
EFI_STATUS GetImageInfo(EFI_FIRMWARE_MANAGEMENT_PROTOCOL*, size_t* size, void* info,
                        uint32_t* version, uint8_t* count, size_t* stride, uint32_t*,
                        char16_t** name)
{
    *version = 3;
    *count = 9;
    *stride = offsetof(EFI_FIRMWARE_IMAGE_DESCRIPTOR, Dependencies);
    // Stores the needed size and compares the size the caller passed in, in one step. A first call
    // with too small a buffer thus learns how much to allocate and already has the version, count
    // and stride.
    TRY(Require(std::exchange(*size, 2 * *stride) >= 2 * *stride, EFI_BUFFER_TOO_SMALL));
    for (uint8_t i : {0, 1}) {
        // The setting 9 is 1 for updatable plus 8 for in use, matching the two names expected in
        // the text. Neither entry sets a hardware instance, so both share the same one and are
        // reported as not unique.
        const EFI_FIRMWARE_IMAGE_DESCRIPTOR image = {.ImageIndex = i,
                                                     .ImageIdName = i ? u"second" : u"first",
                                                     .AttributesSupported = 1,
                                                     .AttributesSetting = 9};
        MoveBytes(static_cast<uint8_t*>(info) + i * *stride, &image, *stride);
    }
    *name = WideString(u"package").Release();
    return EFI_SUCCESS;
}

TEST_F(ShellHandles, DumpsStayWithinWhatADriverReturned)
{
    static constexpr EFI_FIRMWARE_MANAGEMENT_PROTOCOL management = {GetImageInfo};
    const std::string images = Described(management);
    for (const char* part :
         {"%Hsecond%N", "( IMAGE_ATTRIBUTE_IMAGE_UPDATABLE IMAGE_ATTRIBUTE_IN_USE )",
          "HardwareInstance", "is not unique"})
        EXPECT_NE(images.find(part), std::string::npos) << images;
    // The count claims nine images but the buffer holds two, numbered 0 and 1. Printing a third
    // would mean reading past its end.
    EXPECT_EQ(images.find("ImageInfo[%H2"), std::string::npos);

    // Static so that the captureless lambda below can read it.
    static constexpr EFI_GUID types[] = {gAdapterInfoSanMacAddressGuid, gAdapterInfoNetworkBootGuid,
                                         kMark};
    // Returns the same six bytes for all three types. They make a MAC address for the first, are
    // the wrong size for the second, and belong to an unknown type for the third.
    static constexpr EFI_ADAPTER_INFORMATION_PROTOCOL adapter = {
        .GetInformation =
            [](auto*, auto*, void** block, size_t* size) {
                *block = PoolDup(*size = 6, "\1\2\3\4\5\6");
                return EFI_SUCCESS;
            },
        .GetSupportedTypes =
            [](auto*, EFI_GUID** guids, size_t* count) {
                *guids = PoolArray<EFI_GUID>::CopyOf(types).Release();
                *count = std::size(types);
                return EFI_SUCCESS;
            },
    };
    const std::string blocks = Described(adapter);
    for (const char* part :
         {"01-02-03-04-05-06", "Unable to get information - %HBad Buffer Size", "UnknownInfoType"})
        EXPECT_NE(blocks.find(part), std::string::npos) << blocks;

    // The machine type 0x8664 has no name in this description and is printed as a number.
    static constexpr EFI_DEBUG_SUPPORT_PROTOCOL debug = {IsaX64};
    EXPECT_EQ(Described(debug), "  Unknown (%H8664%N)");
}

} // namespace
} // namespace shell
