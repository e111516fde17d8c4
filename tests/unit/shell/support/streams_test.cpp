#include <gtest/gtest.h>

#include <vector>

#include "base/record.h"
#include "shell/support/hex_dump.h"
#include "shell/support/line_reader.h"
#include "shell/support/print.h"
#include "shell/support/shell_library.h"
#include "tests/unit/shell/support/texts.h"

namespace shell {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

struct TEXT_FILE {
    std::string Contents;
    bool HasPosition = true;
    size_t Position = 0;
    EFI_FILE_PROTOCOL File = {
        .Read = Forward<&TEXT_FILE::File, &TEXT_FILE::Read>,
        .GetPosition = Forward<&TEXT_FILE::File, &TEXT_FILE::GetPosition>,
        .SetPosition = Forward<&TEXT_FILE::File, &TEXT_FILE::SetPosition>,
    };

    // Without a position it is like a variable: all of it, every time.
    EFI_STATUS Read(size_t* size, void* buffer)
    {
        TRY(Require(HasPosition || *size >= Contents.size(), EFI_BUFFER_TOO_SMALL));
        *size = Contents.copy(static_cast<char*>(buffer), *size, Position);
        Position += HasPosition ? *size : 0;
        return EFI_SUCCESS;
    }

    EFI_STATUS GetPosition(uint64_t* position) const
    {
        *position = Position;
        return Require(HasPosition, EFI_UNSUPPORTED);
    }

    EFI_STATUS SetPosition(uint64_t position)
    {
        Position = position;
        return EFI_SUCCESS;
    }
};

std::string Ucs2(const std::string& text)
{
    std::string bytes = "\xFF\xFE";
    for (char c : text)
        bytes += {c, '\0'};
    return bytes;
}

Lines ByOneReader(TEXT_FILE file)
{
    Lines lines;
    LineReader reader(&file.File);
    while (const Result<WideString> line = reader.ReadLine())
        lines.push_back(Plain(*line));
    return lines;
}

Lines ByAReaderEach(TEXT_FILE file)
{
    Lines lines;
    bool ascii = true;
    while (const WideString line = ReadLineFromFile(&file.File, ascii))
        lines.push_back(Plain(line));
    return lines;
}

TEST(ShellLines, ComeAlikeFromBothEncodings)
{
    FakeFirmware firmware;
    const std::string wide(3000, 'w');
    const std::pair<std::string, Lines> cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"\n", {""}},
        {"a\r\n\r\nb\n", {"a", "", "b"}},
        {"a\n" + wide + "\r\nlast", {"a", wide, "last"}},
        {"a\0b\nc"s, {"a", "c"}},
    };
    for (const auto& [text, lines] : cases) {
        for (const std::string& contents : {text, Ucs2(text)}) {
            EXPECT_EQ(ByOneReader({contents}), lines);
            EXPECT_EQ(ByAReaderEach({contents}), lines);
        }
        EXPECT_EQ(ByOneReader({Ucs2(text), false}), lines);
    }
}

// Records the output, with "<attribute>" for each change of colour and "<back>" for a cursor move.
class ShellPrint : public testing::Test {
protected:
    void SetUp() override
    {
        firmware_.SystemTable.ConOut = &console_;
        gShellParameters = &parameters_;
    }

    static std::string Shown() { return std::exchange(shown_, {}); }

private:
    static inline std::string shown_;
    FakeFirmware firmware_;
    SIMPLE_TEXT_OUTPUT_MODE mode_ = {.Attribute = TextAttribute(EFI_LIGHTGRAY, EFI_BLUE)};
    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL console_ = {
        .SetAttribute =
            [](EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self, size_t attribute) {
                self->Mode->Attribute = attribute;
                shown_ += Plain(Format("<%x>", attribute));
                return EFI_SUCCESS;
            },
        .SetCursorPosition =
            [](EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL*, size_t, size_t) {
                shown_ += "<back>";
                return EFI_SUCCESS;
            },
        .Mode = &mode_,
    };
    EFI_FILE_PROTOCOL output_ = {.Write = [](EFI_FILE_PROTOCOL*, size_t* size, const void* text) {
        shown_ += Plain({static_cast<const char16_t*>(text), *size / sizeof(char16_t)});
        return EFI_SUCCESS;
    }};
    EFI_SHELL_PARAMETERS_PROTOCOL parameters_ = {.StdOut = &output_};
};

TEST_F(ShellPrint, EscapesActInArgumentsUnlessTheyAreData)
{
    Print(u"%H%s%N %d%% %E", u"a%Vb^%Nc%q", 5);
    EXPECT_EQ(Shown(), "<1F>a<1A>b^<back>%Nc%q<17> 5% <1E><17>");
    PrintData(u"%B%s%N", u"a%Vb^%c^");
    EXPECT_EQ(Shown(), "<19>a%Vb^%c^<17>");
    Print(u"%s", std::u16string(9000, u'x'));
    EXPECT_EQ(Shown().size(), kPrintBufferChars - 1);
}

TEST_F(ShellPrint, HexDumpShowsEveryByte)
{
    const Bytes data = BytesOf(NarrowView("%N^%{\x01ghijklmnopqr"));
    HexDumpToConsole(2, 0x10, data);
    EXPECT_EQ(Shown(),
              "  00000010: 25 4E 5E 25 7B 01 67 68-69 6A 6B 6C 6D 6E 6F 70  *%N^%{.ghijklmnop*\r\n"
              "  00000020: 71 72                                            *qr*\r\n");
    WideString text;
    EXPECT_TRUE(HexDumpToString(text, 0, 0, data.subspan(4, 1)).View().ends_with(u" *.*\r\n"));
}

} // namespace
} // namespace shell
