/*
 * Checks the firmware's text and path services through their protocol tables: device paths are
 * parsed from text, printed, joined and split, and strings are matched against patterns. Parse and
 * Text wrap the two conversions, so most cases go from text to a binary path and back. Ownership
 * of the returned memory passes to the wrappers, and a failed parse travels on as a null path.
 */
#include <gtest/gtest.h>

#include "base/pool_string.h"
#include "standin/support/collation.h"
#include "standin/support/path_text.h"
#include "standin/support/path_utilities.h"
#include "tests/support/fake_firmware.h"

namespace standin::support {
namespace {

class SupportTest : public testing::Test {
protected:
    static DpOwner Parse(const char16_t* text)
    {
        return DpOwner(gFromText.ConvertTextToDevicePath(text));
    }

    static std::string Text(const DpOwner& path, bool displayOnly = false, bool shortcuts = true)
    {
        return Narrow(WideString::Adopt(
                          gToText.ConvertDevicePathToText(path.get(), displayOnly, shortcuts)))
            .CStr();
    }

    FakeFirmware firmware_;
};

TEST_F(SupportTest, TextsSurviveTheRoundTripAndAnyFailedAllocation)
{
    // These texts are already in the form that printing produces, with hexadecimal numbers where
    // the printer uses them, so they must come back unchanged.
    for (const std::string text : {
             "PciRoot(0x0)/Pci(0x1F,0x2)/HD(1,MBR,0x0000BEEF,0x800,0x1000)/\\EFI\\a (1).efi",
             "HD(2,GPT,8BE4DF61-93CA-11D2-AA0D-00E098032B8C,0x22,0x100)/CDROM(0x1,0x10,0x20)",
             "Acpi(PNP0A00,0x0)/Serial(0x0)/Uart(9600,7,E,1.5)/VenUtf8(),AcpiAdr(0x1,0x2)",
             "MAC(525400123456,0x1)/Vlan(7)/IPv4(1.2.3.4,TCP,Static,5.6.7.8,5.6.7.1,255.0.0.0)",
             "Dns(10.0.2.3,8.8.8.8)/Uri(http://host/a,b(1).iso)/VirtualCD(0x1000,0x1FFF,0)",
             "iSCSI(iqn.2026-01.test:disk,0x1,0x0001000000000000,None,CRC32C,CHAP_UNI,TCP)",
             "AcpiEx(PNP0A03,PNP0A08,0x1,hid,cid,uid)/NVMe(0x1,01-02-03-04-05-06-07-08)",
             "VenHw(8BE4DF61-93CA-11D2-AA0D-00E098032B8C,00FF)/Msg(200,AB)/Path(9,1)",
         }) {
        // Widened outside the sweep, so that the failures hit the conversions and not the
        // preparation of their input.
        const WideString wide = Widen(text);
        firmware_.SweepAllocations([&] {
            const std::string result = Text(Parse(wide.CStr()));
            // A conversion that runs out of memory must give no text at all, never a shortened
            // one.
            EXPECT_EQ(result, firmware_.AnAllocationFailed() ? "" : text);
        });
    }
}

TEST_F(SupportTest, NodesHaveTheirStandardBytes)
{
    // Each node starts with type, subtype and a 16-bit length, low byte first: 2, 1, 12 for Acpi
    // and 1, 1, 6 for Pci. PNP0A03 is packed as 0x0A0341D0 and the omitted UID becomes 0. Pci
    // stores the function before the device, so 31,2 turns into 2, 31. The last four bytes end the
    // path.
    const uint8_t expected[] = {2, 1, 12, 0, 0xD0, 0x41, 3,  0x0A, 0,    0, 0,
                                0, 1, 1,  6, 0,    2,    31, 0x7F, 0xFF, 4, 0};
    EXPECT_TRUE(BytesEqual(DpBytes(Parse(u"Acpi(PNP0A03)/Pci(31,2)").get()), expected));
}

TEST_F(SupportTest, StylesAndShortNodes)
{
    EXPECT_EQ(Text(Parse(u"IPv4(1.2.3.4,TCP)"), true), "IPv4(1.2.3.4)");
    EXPECT_EQ(Text(Parse(u"VenUtf8()"), false, false),
              "VenMsg(AD15A0D6-8BEC-4ACF-A073-D01DE77E2D88)");
    // A generic Path node of a known type is printed under that type's name, without the type
    // number.
    EXPECT_EQ(Text(Parse(u"Path(4,1,0102)")), "MediaPath(1,0102)");
}

TEST_F(SupportTest, MalformedTextsAreRefused)
{
    // In order: a missing bracket, a number over one byte, an extra argument, a stray letter, a
    // short GUID, an odd count of hex digits, an address of three parts, and an end node in the
    // middle of a path.
    for (const char16_t* text : {u"Pci(1,2", u"Pci(256,0)", u"Pci(1,2,3)", u"Pci(1x,2)", u"Fv(12)",
                                 u"Msg(1,ABC)", u"IPv4(1.2.3)", u"Path(127,255)/Pci(1,2)"})
        EXPECT_EQ(Parse(text), nullptr) << Narrow(text).CStr();
    // 40,000 characters take 80,000 bytes, more than a node's 16-bit length can state.
    EXPECT_EQ(Parse(std::u16string(40'000, u'a').c_str()), nullptr);
}

TEST_F(SupportTest, InstancesAreJoinedAndTakenApart)
{
    const DpOwner first(gPathUtilities.AppendDeviceNode(nullptr, Parse(u"Pci(1,0)").get()));
    const DpOwner both(gPathUtilities.AppendDevicePathInstance(first.get(), Parse(u"a/b").get()));
    EXPECT_TRUE(gPathUtilities.IsDevicePathMultiInstance(both.get()));

    // Each call moves rest on to the next instance and sets it to null after the last one. The
    // size counts the end node of the returned copy, here 6 + 4 = 10 bytes.
    DpView rest = both.get();
    size_t size = 0;
    EXPECT_EQ(Text(DpOwner(gPathUtilities.GetNextDevicePathInstance(&rest, &size))),
              "Pci(0x1,0x0)");
    EXPECT_EQ(size, DpByteSize(first.get()));
    EXPECT_EQ(Text(DpOwner(gPathUtilities.GetNextDevicePathInstance(&rest, &size))), "a/b");
    EXPECT_EQ(rest, nullptr);
}

TEST(CollationTest, PatternsMatchWithoutRegardToCase)
{
    // With a long run of the same letter and seven stars, a matcher that retries each star at each
    // position would practically never finish.
    const std::u16string many(5000, u'a');
    const struct {
        const char16_t* Text;
        const char16_t* Pattern;
        // Some cases need care. For abcbd the star must give up the first b, since ? would then
        // leave "bd" over, and take the second. A hyphen at the end of a set stands for itself,
        // and an unclosed set matches nothing. The signs × and ÷ are 0x20 apart like É and é, but
        // are no case pair.
        bool Matches;
    } cases[] = {
        {u"Boot.EFI", u"*.efi", true},
        {u"", u"**", true},
        {u"", u"?", false},
        {u"abcbd", u"a*b?", true},
        {u"B1", u"[a-c][0-9]", true},
        {u"d", u"[a-c]", false},
        {u"-", u"[a-]", true},
        {u"a", u"[a", false},
        {u"É", u"é", true},
        {u"×", u"÷", false},
        {many.c_str(), u"*a*a*a*a*a*a*b", false},
    };
    for (const auto& [text, pattern, matches] : cases)
        EXPECT_EQ(gCollation.MetaiMatch(&gCollation, text, pattern), matches)
            << Narrow(pattern).CStr();
}

} // namespace
} // namespace standin::support
