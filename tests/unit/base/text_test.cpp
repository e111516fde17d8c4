/*
 * Checks the text routines: checked copies into fixed buffers, comparisons, path normalisation,
 * the choice of a language and the growing string classes. The fixed buffers show that a refused
 * call changes nothing, while the growing strings are compared with std::string and then run with
 * failing allocations.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include <random>

#include "base/language.h"
#include "base/path.h"
#include "tests/support/fake_firmware.h"

namespace {

class Text : public testing::Test {
protected:
    // The string classes allocate, so the fake firmware must exist before a test body runs.
    FakeFirmware firmware_;
};

TEST_F(Text, CheckedCopiesWriteNothingWhenTheyFail)
{
    char16_t buffer[6] = u"ab";
    // Six characters and a terminator need 7 places, one more than there are.
    EXPECT_EQ(WideCopyChecked(buffer, u"sixsix"), EFI_BUFFER_TOO_SMALL);
    EXPECT_EQ(WideAppendChecked(buffer, u"four"), EFI_BUFFER_TOO_SMALL);
    // The first two places hold "ab" without a terminator, so there is no end to append to.
    EXPECT_EQ(WideAppendChecked(std::span(buffer, 2), u""), EFI_BAD_BUFFER_SIZE);
    // The source lies inside the destination.
    EXPECT_EQ(WideCopyChecked(buffer, buffer + 4), EFI_ACCESS_DENIED);
    EXPECT_EQ(WideCopyChecked(buffer, nullptr), EFI_INVALID_PARAMETER);
    // The claimed size alone must lead to the refusal, because the buffer is really much smaller.
    EXPECT_EQ(WideCopyChecked({buffer, kWideStringLengthLimit + 1}, u""), EFI_INVALID_PARAMETER);
    EXPECT_EQ(WideCopyPrefixChecked(buffer, u"", kWideStringLengthLimit + 1),
              EFI_INVALID_PARAMETER);
    EXPECT_TRUE(WideView(buffer) == u"ab");

    // "ab", three more characters and the terminator fill the 6 places exactly.
    EXPECT_EQ(WideAppendPrefixChecked(buffer, u"cdefgh", 3), EFI_SUCCESS);
    EXPECT_TRUE(WideView(buffer) == u"abcde");
    EXPECT_EQ(NarrowToWideChecked("\xE9", buffer), EFI_SUCCESS);
    EXPECT_TRUE(WideView(buffer) == u"\u00E9");
}

TEST_F(Text, NarrowCharactersCompareSignedAndWideOnesUnsigned)
{
    // As a signed character 0x80 is -128 and sorts before "A".
    EXPECT_LT(NarrowComparePrefix("\x80", "A", 1), 0);
    EXPECT_GT(WideCompare(u"\u0080", u"A"), 0);
    EXPECT_EQ(WideComparePrefix(u"abX", u"abY", 2), 0);
    EXPECT_EQ(NarrowCompareNoCase("Host", "hOST"), 0);
    EXPECT_LT(NarrowCompareNoCase("a", "AB"), 0);
}

TEST_F(Text, PathsAreNormalised)
{
    // A relative path keeps a ".." that has nothing left to cancel, while a rooted one drops it. A
    // name that merely starts with dots, such as "..b", is an ordinary element.
    const std::pair<NarrowView, NarrowView> cases[] = {
        {R"(fs0:/a//b/./c/../d)", R"(fs0:\a\b\d)"},
        {R"(..\..\x)", R"(..\..\x)"},
        {R"(a\..\b)", "b"},
        {R"(fs0:\..)", R"(fs0:\)"},
        {R"(\..\..\x)", R"(\x)"},
        {R"(a\..b)", R"(a\..b)"},
        {R"(a\..b\c\..\d)", R"(a\..b\d)"},
        {R"(x\.)", R"(x\)"},
        {R"(a\b\..)", R"(a\)"},
        {R"(.\a\..\..\b)", R"(.\..\b)"},
        {R"(fs0:a\..\..\b)", R"(fs0:..\b)"},
        {R"(\\a\\)", R"(\a\)"},
        {"", ""},
    };
    for (const auto& [given, expected] : cases) {
        WideString path = Widen(given);
        PathNormalize(path);
        EXPECT_EQ(Narrow(path).View(), expected) << given;
    }

    WideString path(uR"(fs0:\a\b\)");
    EXPECT_TRUE(PathDropLastElement(path) && path == uR"(fs0:\a\)");
    EXPECT_TRUE(PathDropLastElement(path) && path == uR"(fs0:\)");
    // Only the root is left, and it cannot be dropped.
    EXPECT_FALSE(PathDropLastElement(path));
}

TEST_F(Text, TheBestLanguageIsASupportedOne)
{
    constexpr auto kRfc = LANGUAGE_CODES::Rfc4646;
    // Empty and unsupported wishes are passed over, and within a list the earlier entry wins.
    EXPECT_EQ(PickBestLanguage("en-US;fr-FR", kRfc, {"", "de", "fr;en"}).View(), "fr-FR");
    // A wish is shortened from the right until it matches, here from en-Latn-US to en.
    EXPECT_EQ(PickBestLanguage("en;;fr", kRfc, {"en-Latn-US"}).View(), "en");
    EXPECT_EQ(PickBestLanguage("engfra", LANGUAGE_CODES::Iso639, {"fran"}).View(), "fra");
    // The supported codes are read three letters at a time, and the single letter left over
    // matches nothing.
    EXPECT_FALSE(PickBestLanguage("engf", LANGUAGE_CODES::Iso639, {"fra"}));
}

TEST_F(Text, StringsFollowTheStandardOneEvenWhenEditedWithThemselves)
{
    std::mt19937 random(1);
    NarrowString text("seed");
    std::string model = "seed";
    for (int round = 0; round < 2000; round++) {
        const size_t index = random() % (model.size() + 1);
        const size_t count = random() % 6;
        // Every other round inserts a piece of the string itself, which the replacement may move
        // or free while it is still being read.
        const NarrowView part = round % 2 ? "fresh" : text.View().substr(index / 2, 4);
        // The model must change first, since the piece may be a view into the text that the next
        // line edits.
        model.replace(index, count, std::string(part));
        ASSERT_STREQ(text.Replace(index, count, part).CStr(), model.c_str());
        ASSERT_EQ(text.Length(), model.size());
    }
}

TEST_F(Text, AStringThatRanOutOfMemoryStaysMissing)
{
    firmware_.SweepAllocations([&] {
        WideString text = Concat(u"a", WideString(u"b"));
        text.Append(u'c', 100).Append(u"d");
        // One letter from each part, a hundred and a last one make 103; after a failure the later
        // appends must not bring the string back.
        EXPECT_EQ(text.Length(), text ? 103U : 0U);
        EXPECT_EQ(!text, firmware_.AnAllocationFailed());
    });
}

} // namespace
