/*
 * Checks the parsers for addresses, GUIDs and numbers. A bulk test compares them with cases
 * printed by an external command, and the others pin down single rules: which status a malformed
 * text gives, where parsing stops and what happens on overflow.
 */
#include "base/parse.h"

#include <gtest/gtest.h>

#include "base/ip_address.h"

namespace {

// Gives the bytes as lower-case hex digits, or "-" for a failure, which is how the external cases
// write their expectations.
template <typename T>
std::string Hex(const Result<T>& result)
{
    std::string text;
    for (const uint8_t byte : result ? BytesOf(*result) : Bytes())
        text += {CharToLower(kHexDigitChars[byte >> 4]), CharToLower(kHexDigitChars[byte & 15])};
    return result ? text : "-";
}

TEST(Parse, AddressesAndGuidsAgreeWithPython)
{
    FILE* cases = popen(ADDRESS_CASES, "r");
    size_t count = 0;
    // The field widths are one less than the arrays, which leaves room for the terminator.
    for (char kind[8], text[80], bytes[40]; fscanf(cases, "%7s %79s %39s", kind, text, bytes) == 3;
         count++) {
        const std::u16string wide(text, text + strlen(text));
        if (NarrowView(kind) == "guid") {
            EXPECT_EQ(Hex(WideTextToGuid(wide)), bytes) << text;
        } else if (NarrowView(kind) == "ipv4") {
            EXPECT_EQ(Hex(WideStringToIpv4Strict(wide)), bytes) << text;
            EXPECT_EQ(Hex(NarrowStringToIpv4Strict(text)), bytes) << text;
        } else {
            EXPECT_EQ(Hex(WideStringToIpv6Strict(wide)), bytes) << text;
            EXPECT_EQ(Hex(NarrowStringToIpv6Strict(text)), bytes) << text;
        }
    }
    EXPECT_EQ(pclose(cases), 0);
    // Without a minimum, a command that printed nothing would let the test pass.
    EXPECT_GT(count, 4000U);
}

TEST(Parse, MalformedTextIsUnsupported)
{
    // The list covers too many and too few groups, a second "::", hex prefixes, a prefix length
    // over 128 or left out, and empty text.
    for (const WideView text : {u"1:2:3:4:5:6:7:8:9", u"1::2::3", u"0x1::", u"::0x1",
                                u"1:2:3:4:5:6:7", u"::1/129", u"::1/", u""})
        EXPECT_EQ(WideTextToIpv6(text).Status(), EFI_UNSUPPORTED);
    for (const WideView text :
         {u"1.2.3.256", u"1.2.3.4/33", u"1.2.3", u" 1.2.3.4", u"1.2.3.99999999999999999999"})
        EXPECT_EQ(WideTextToIpv4(text).Status(), EFI_UNSUPPORTED);
    // One digit short here, and a hyphen in the wrong place below.
    EXPECT_EQ(WideTextToGuid(u"158DEF5A-F656-419C-B027-7A3192C079D").Status(), EFI_UNSUPPORTED);
    EXPECT_EQ(WideTextToGuid(u"158DEF5AF-656-419C-B027-7A3192C079D2").Status(), EFI_UNSUPPORTED);
}

TEST(Parse, PrefixLengthsAndWhatFollows)
{
    EXPECT_EQ(WideTextToIpv4(u"192.168.0.1/24")->PrefixLength, 24);
    // A slash without a number after it does not spoil the address; it only leaves the prefix
    // length unset.
    EXPECT_EQ(WideTextToIpv4(u"1.2.3.4/x")->PrefixLength, kNoPrefixLength);
    // Parsing stops at index 9, the bracket, for the caller to go on from there.
    EXPECT_EQ(NarrowTextToIpv6("fe80::/64]")->End, 9U);
    EXPECT_TRUE(WideStringToIpv6Strict(u"fe80::1/64"));
    // The strict form accepts a prefix length but nothing after the address, not even a blank.
    EXPECT_EQ(WideStringToIpv6Strict(u"fe80::1 ").Status(), EFI_INVALID_PARAMETER);
    EXPECT_TRUE(IsIpv6LinkLocal(*WideStringToIpv6Strict(u"fe80::1")));
    // The fourth group is not zero, so more than the leading fe80 is compared.
    EXPECT_FALSE(IsIpv6LinkLocal(*WideStringToIpv6Strict(u"fe80:0:0:1::1")));
}

TEST(Parse, Numbers)
{
    // The last number of a result is the index where parsing stopped. For " \t007a" that is 5,
    // after two blanks and three digits. On overflow it is the digit that no longer fitted, and
    // where no number was found it is 0, even after blanks.
    const struct {
        PARSED_NUMBER Got, Expected;
    } cases[] = {
        {WideDecimalToNative(u"18446744073709551615"), {EFI_SUCCESS, UINT64_MAX, 20}},
        {WideDecimalToNative(u"18446744073709551616"), {EFI_UNSUPPORTED, UINT64_MAX, 19}},
        {NarrowDecimalToNative(" \t007a"), {EFI_SUCCESS, 7, 5}},
        {WideDecimalToNative(u"none"), {EFI_SUCCESS, 0, 0}},
        {WideHexToNative(u"000X1fg"), {EFI_SUCCESS, 31, 6}},
        {NarrowHexToNative(" x10"), {EFI_SUCCESS, 0, 0}},
        {WideHexToNative(u"10000000000000000"), {EFI_UNSUPPORTED, UINT64_MAX, 16}},
        {WideHexToNative(std::u16string(kWideStringLengthLimit + 1, u'1')),
         {EFI_INVALID_PARAMETER, 0, 0}},
    };
    for (const auto& [got, expected] : cases)
        EXPECT_EQ(std::tie(got.Status, got.Value, got.End),
                  std::tie(expected.Status, expected.Value, expected.End));

    uint8_t bytes[2] = {};
    EXPECT_EQ(WideHexToByteArray(u"ABC", bytes), EFI_INVALID_PARAMETER);
    EXPECT_EQ(WideHexToByteArray(u"ABCDEF", bytes), EFI_BUFFER_TOO_SMALL);
    EXPECT_EQ(WideHexToByteArray(u"ABCG", bytes), EFI_UNSUPPORTED);
    // "AB" was valid, so storing digits before checking them all would have left 0xAB here.
    EXPECT_EQ(bytes[0], 0);
}

} // namespace
