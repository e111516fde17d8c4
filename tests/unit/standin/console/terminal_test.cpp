#include <gtest/gtest.h>

#include "standin/console/key_decoder.h"
#include "standin/console/screen.h"
#include "tests/support/fake_firmware.h"

namespace standin::console {
namespace {

TEST(KeyDecoderTest, BytesBecomeKeys)
{
    const std::pair<NarrowView, std::vector<EFI_INPUT_KEY>> cases[] = {
        {"A\x7f\r", {{0, u'A'}, {0, u'\b'}, {0, u'\r'}}},
        {"\x11\x13\x1a:", {{0, 0x11}, {0, u's'}, {0, 0x1a}, {0, u':'}}},
        {"é€😀", {{0, u'é'}, {0, u'€'}}},
        {"\xc0\x8d\xe2\x82x\xed\xa0\x80", {{0, u'x'}}},
        {"\x1b", {{SCAN_ESC, 0}}},
        {"\x1b\x1b[A\x1bq", {{SCAN_ESC, 0}, {SCAN_UP, 0}, {SCAN_ESC, 0}, {0, u'q'}}},
        {"\x1bOQ\x1b[24~\x1b[[E", {{SCAN_F2, 0}, {SCAN_F12, 0}, {SCAN_F5, 0}}},
        {"\x1b[1;5C\x1b[3;2~", {{SCAN_RIGHT, 0}, {SCAN_DELETE, 0}}},
        {"\x1b[200~\x1b[12345678901234~x\x1b[1", {{0, u'x'}}},
    };
    for (const auto& [bytes, expected] : cases) {
        KeyDecoder decoder;
        std::vector<EFI_INPUT_KEY> keys;
        for (size_t i = 0; i <= bytes.size(); i++) {
            for (const EFI_KEY_DATA& key :
                 i < bytes.size() ? decoder.Feed(bytes[i]) : decoder.Finish())
                keys.push_back(key.Key);
        }
        EXPECT_EQ(keys, expected) << bytes;
    }
}

class ScreenTest : public testing::Test {
protected:
    ScreenTest()
    {
        screen_.Attach(&line_, Screen::ENCODING::Utf8);
        out_->ClearScreen(out_);
        Sent();
    }

    static std::string Sent() { return std::exchange(sent_, {}); }

    // A slow line: one byte, then a time-out.
    static EFI_STATUS Write(EFI_SERIAL_IO_PROTOCOL*, size_t* size, const void* bytes)
    {
        sent_ += *static_cast<const char*>(bytes);
        return std::exchange(*size, 1) > 1 ? EFI_TIMEOUT : EFI_SUCCESS;
    }

    static inline std::string sent_;
    FakeFirmware firmware_;
    EFI_SERIAL_IO_PROTOCOL line_ = {.Write = Write};
    Screen screen_;
    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* out_ = &screen_.Protocol();
};

TEST_F(ScreenTest, OnlyChangesAreSentAndNoEscapeGetsThrough)
{
    for (int i = 0; i < 2; i++) {
        out_->SetCursorPosition(out_, 4, 2);
        out_->SetAttribute(out_, EFI_RED);
        out_->SetAttribute(out_, TextAttribute(EFI_YELLOW, EFI_BLUE));
        out_->EnableCursor(out_, true);
    }
    EXPECT_EQ(out_->OutputString(out_, u"é─\x1b"), EFI_WARN_UNKNOWN_GLYPH);
    EXPECT_EQ(Sent(), "\x1b[3;5H\x1b[0;1;33;44mé─?");
}

// A terminal gives the glyph two cells, and the row must not grow past the screen's width.
TEST_F(ScreenTest, AWideGlyphPushesTheRestOfItsRowToTheRightUpToTheScreensEdge)
{
    out_->OutputString(out_, u"中a");
    EXPECT_EQ(Sent(), "中a");

    const std::u16string row = u"中" + std::u16string(79, u'x');
    out_->SetCursorPosition(out_, 0, 3);
    out_->OutputString(out_, row.c_str());
    out_->SetCursorPosition(out_, 79, 5);
    out_->OutputString(out_, u"中");
    out_->OutputString(out_, u"b");
    EXPECT_EQ(out_->Mode->CursorColumn, 1);
    EXPECT_EQ(out_->Mode->CursorRow, 6);
    EXPECT_EQ(Sent(), "\x1b[4;1H中" + std::string(78, 'x') + "\r\n\x1b[6;80H\r\nb");
}

TEST_F(ScreenTest, AfterScrollingTheCursorMovesRelatively)
{
    out_->SetCursorPosition(out_, 79, 24);
    out_->OutputString(out_, u"ab");
    EXPECT_EQ(out_->Mode->CursorColumn, 1);
    EXPECT_EQ(out_->Mode->CursorRow, 24);
    out_->SetCursorPosition(out_, 79, 23);
    EXPECT_EQ(Sent(), "\x1b[25;80Ha\r\nb\x1b[1A\x1b[80G");
}

} // namespace
} // namespace standin::console
