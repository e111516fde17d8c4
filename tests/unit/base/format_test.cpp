/*
 * Checks the formatter in its narrow, wide, packed and appending forms, and the plain number
 * conversion. Most cases go through one helper, which prints the same arguments into narrow and
 * wide buffers of growing size and compares each result with a prefix of the expected text. Only
 * the appending test needs the fake firmware, since its strings allocate.
 */
#include "base/format.h"

#include <gtest/gtest.h>

#include "tests/support/fake_firmware.h"

namespace {

// Every buffer size must give a terminated prefix, and measuring the full length.
void ExpectPrints(const std::string& expected, const char* format, const auto&... arguments)
{
    SCOPED_TRACE(format);
    EXPECT_EQ(WideFormatLength(format, PackArguments(arguments...)), expected.size());
    const std::u16string wideFormat(format, format + strlen(format));
    // Size 1 has room for the terminator alone, and the last size leaves one character to spare.
    for (size_t size = 1; size <= expected.size() + 2; size++) {
        const std::string prefix = expected.substr(0, size - 1);
        // The filler makes a missing terminator show up in the comparison.
        std::vector<char> narrow(size, '?');
        std::vector<char16_t> wide(size, u'?');
        EXPECT_EQ(NarrowFormat(narrow, format, arguments...), prefix.size());
        EXPECT_EQ(narrow.data(), prefix);
        EXPECT_EQ(WideFormat(wide, wideFormat.c_str(), arguments...), prefix.size());
        EXPECT_TRUE(wide.data() == std::u16string(prefix.begin(), prefix.end()));
    }
}

TEST(Format, Numbers)
{
    // The sign counts towards the width, so -5 in five places becomes -0005.
    ExpectPrints("0|   -5|-5   |-0005|+5| 5", "%d|%5d|%-5d|%05d|%+d|% d", 0, -5, -5, -5, 5, 5);
    // Grouping turns zero filling into blanks, and a precision of 0 prints nothing for the value
    // 0.
    ExpectPrints("1,234,567|  -1,000|005||+FF", "%,d|%0,8d|%.3d|%.0d|%+x", 1234567, -1000, 5, 0,
                 255);
    ExpectPrints("-9223372036854775808 18446744073709551615", "%ld %Lu", INT64_MIN, UINT64_MAX);
    // Without a length modifier only the low 32 bits count, and an unsigned number gets no plus
    // sign.
    ExpectPrints("FFFFFFFF FFFFFFFFFFFFFFFF 4294967295", "%x %lx %+u", -1, -1, -1);
    ExpectPrints("0000001A|001A|1A  |1234|0", "%08x|%4X|%-4X|%p|%X", 0x1A, 0x1A, 0x1A,
                 PointerTo(0x1234), 0);
    ExpectPrints("   7|007|0007", "%*d|%.*d|%0*x", 4, 7, 3, 7, 4, 7);
}

TEST(Format, ArgumentsKeepTheirTypes)
{
    const char unterminated[2] = {'o', 'k'};
    // An unsigned 32-bit argument is widened without its sign, so it stays 4294967295; %d keeps
    // the low 32 bits of 0x100000002, which are 2.
    ExpectPrints("4294967295 2", "%Ld %d", UINT32_MAX, 0x100000002);
    ExpectPrints("narrow wide ok vi", "%s %a %a %s", "narrow", u"wide", unterminated,
                 WideView(u"view", 2));
    // The first two arguments have the wrong type for their directives and the last two are
    // absent. Each prints a placeholder or 0 instead of being read as something else.
    ExpectPrints("<null string> <null guid> <null time> 0", "%s %g %t %d", 1234, "text");
    ExpectPrints("258", "%d", Be16(258));
}

TEST(Format, Texts)
{
    ExpectPrints("   ab|ab   |a|   ab|abcdef||", "%5s|%-5s|%.1s|%.5s|%2s|%s|", u"ab", u"ab", u"abc",
                 u"ab", u"abcdef", u"");
    // An unknown directive prints its letter alone, and a lone % at the end prints nothing.
    ExpectPrints("<null string>|  x|%|q|", "%s|%3c|%%|%q|%", static_cast<const char16_t*>(nullptr),
                 u'x');
    // Line ends in the format become \r\n, whichever way round they were written, but those inside
    // an argument are left alone.
    ExpectPrints("a\r\nb\r\nc\r\nd\re\r\nx\ny", "a\nb\r\nc\n\rd\re%\n%a", "x\ny");
    ExpectPrints("Not Found |Success|HTTP Error|Warning Reset Required|00000024",
                 "%-10r|%r|%r|%r|%r", EFI_NOT_FOUND, EFI_SUCCESS, EFI_HTTP_ERROR,
                 EFI_WARN_RESET_REQUIRED, kStatusErrorBit | 36);
    ExpectPrints("158DEF5A-F656-419C-B027-7A3192C079D2", "%g",
                 "158def5a-f656-419c-b027-7a3192c079d2"_guid);
    ExpectPrints("02/03/2031  04:05", "%t", EFI_TIME{2031, 2, 3, 4, 5});
}

TEST(Format, PackedSlotsAreReadAsTheDirectiveSays)
{
    // The low 32 bits of the third slot are all ones, hence -1; no slot is left for the last %s.
    const uint64_t slots[] = {AddressOf("narrow"), AddressOf(u"wide"), 0x1FFFFFFFF};
    char text[40];
    NarrowFormatPacked(text, "%a %s %d %s", slots);
    EXPECT_STREQ(text, "narrow wide -1 <null string>");
}

TEST(Format, AppendingGrowsUpToTheLimit)
{
    const FakeFirmware firmware;
    WideString text = Format("x%dy", 5);
    EXPECT_TRUE(AppendFormat(text, u"%3a", "z") == u"x5y  z");
    EXPECT_FALSE(AppendFormat(text, "%*d", kWideStringLengthLimit, 1));
    EXPECT_FALSE(Format("%*d", SIZE_MAX, 1));
}

TEST(Format, NumberToText)
{
    const auto text = [](unsigned flags, int64_t value, size_t width, size_t room = 40) {
        std::vector<char16_t> buffer(room);
        const EFI_STATUS status = WideNumberToText(buffer, flags, value, width);
        // A failure becomes the low byte of its status with a mark, so "2!" is an invalid
        // parameter and "5!" a buffer that is too small.
        return IsError(status)
                   ? std::to_string(status & 0xFF) + "!"
                   : std::string(buffer.data(), buffer.data() + WideLength(buffer.data()));
    };
    EXPECT_EQ(text(FMT_ZERO_FILL, -42, 6), "-00042");
    EXPECT_EQ(text(FMT_ALIGN_LEFT, 42, 6), "42");
    EXPECT_EQ(text(0, 12345, 3), "123");
    EXPECT_EQ(text(FMT_GROUP_THOUSANDS | FMT_ZERO_FILL, -1234, 9), "-1,234");
    EXPECT_EQ(text(FMT_BASE16 | FMT_ZERO_FILL, -1, 0), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(text(0, 1, 38), "2!");
    EXPECT_EQ(text(FMT_BASE16 | FMT_GROUP_THOUSANDS, 1, 1), "2!");
    // Three digits fill the room of 3 and leave none for the terminator.
    EXPECT_EQ(text(0, 123, 0, 3), "5!");
}

} // namespace
