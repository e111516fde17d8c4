#include <gtest/gtest.h>

#include <vector>

#include "shell/support/arguments.h"
#include "shell/support/number_text.h"
#include "shell/support/text_edit.h"
#include "tests/unit/shell/support/texts.h"

namespace shell {
namespace {

constexpr auto& kOptions = kWordOptions;

// "flag=value ... | operand ...", or "?word" for an unknown flag.
std::string Parsed(const std::vector<const char16_t*>& words, PARSE_RULES rules = {})
{
    const char16_t* problem = nullptr;
    const Result<ParsedArguments> arguments = ParseArgumentVector(kOptions, words, rules, &problem);
    if (!arguments)
        return problem ? "?" + Plain(problem) : "failed";
    std::string text;
    for (const OPTION_TABLE_ROW& row : kOptions) {
        const char16_t* value = arguments->FlagValue(row.Name);
        if (arguments->FlagPresent(row.Name))
            text += Plain(row.Name) + (value ? "=" + Plain(value) : "") + " ";
    }
    text += "|";
    for (const char16_t* operand : arguments->Operands())
        text += " " + Plain(operand);
    return text;
}

TEST(ShellArguments, SortsWordsIntoFlagsValuesAndOperands)
{
    FakeFirmware firmware;
    const std::pair<std::vector<const char16_t*>, const char*> cases[] = {
        {{u"x", u"-R", u"a", u"-?", u"-b"}, "-r | a"},
        {{u"x", u"-Ahs"}, "-a=hs |"},
        {{u"x", u"-a"}, "-a= |"},
        {{u"x", u"-l", u"en", u"-l", u"fr", u"a"}, "-l=fr | a"},
        {{u"x", u"-l", u"-r", u"a"}, "-r -l | a"},
        {{u"x", u"-l", u""}, "-l= |"},
        {{u"x", u"-2", u"a", u"b", u"c"}, "-2=a b | c"},
        {{u"x", u"-m", u"a", u"b", u"-r", u"c"}, "-r -m=a b | c"},
        {{u"x", u"^-x", u"^a"}, "| -x ^a"},
        {{u"x", u"-l", u"/x"}, "?/x"},
        {{u"x", u"-5"}, "?-5"},
        {{u"x", u"-s", u"-08:00"}, "?-08:00"},
        {{}, "|"},
    };
    for (const auto& [words, expected] : cases)
        EXPECT_EQ(Parsed(words), expected);

    EXPECT_EQ(Parsed({u"x", u"-5", u"-s", u"-08:00"}, {.NumbersAreValues = true}),
              "-s=-08:00 | -5");
    EXPECT_EQ(Parsed({u"x", u"-l", u"-08:00"}, {.NumbersAreValues = true}), "?-08:00");

    const char16_t* twice[] = {u"x", u"-R", u"-r", u"-l", u"-l"};
    EXPECT_EQ(Plain(ParseArgumentVector(kOptions, twice)->FindRepeatedFlag()), "-l");

    firmware.SweepAllocations([&] {
        const std::string text = Parsed({u"x", u"-2", u"a", u"b", u"c"});
        EXPECT_EQ(text, firmware.AnAllocationFailed() ? "failed" : "-2=a b | c");
    });
}

TEST(ShellNumbers, ReadAsDecimalUnlessTheyLookHexadecimal)
{
    const std::pair<WideView, uint64_t> numbers[] = {
        {u"12", 12},    {u"0x12", 18}, {u"0X1f", 31},
        {u"001f", 31},  {u"0x", 0},    {u"-5", 0},
        {u"12 34", 12}, {u" 12", 12},  {u"18446744073709551614", UINT64_MAX - 1},
    };
    for (const auto& [text, value] : numbers)
        EXPECT_EQ(NumberFromText(text), value) << Plain(text);

    for (WideView text : {u"", u"-", u"x1F", u"12 34", u"1z", u"1:2"})
        EXPECT_EQ(ConvertNumberText(text).Status(), EFI_INVALID_PARAMETER) << Plain(text);
    for (WideView text : {u"18446744073709551616", u"0x10000000000000000"})
        EXPECT_EQ(ConvertNumberText(text).Status(), EFI_DEVICE_ERROR) << Plain(text);
    EXPECT_EQ(*ConvertNumberText(u"12", {.Hex = true}), 18U);
}

TEST(ShellTextEdit, ReplacesWhatIsNotEscaped)
{
    FakeFirmware firmware;
    EXPECT_EQ(Plain(CopyWithReplacement(u"%a ^%a %a%a^", u"%a", u"%a%a", {.SkipEscaped = true})),
              "%a%a ^%a %a%a%a%a^");
    EXPECT_EQ(Plain(CopyWithReplacement(u"^%1", u"%1", u"a b", {.QuoteIfBlank = true})),
              "^\"a b\"");
    EXPECT_EQ(Plain(UnquotedCopy(u"\"\"a\" b\"")), "a b");
}

} // namespace
} // namespace shell
