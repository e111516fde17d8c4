// Simple Text Output on a VT100 terminal. Every byte is slow to send, so it sends only what
// changed.
#pragma once

#include <array>

#include "base/record.h"
#include "base/text.h"
#include "uefi/protocol/serial_io.h"
#include "uefi/protocol/simple_text_output.h"

namespace standin::console {

class Screen {
public:
    enum class ENCODING : uint8_t { Ascii, Utf8 };

    constexpr Screen();

    constexpr EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& Protocol() { return protocol_; }

    // While there is no line, output goes nowhere.
    void Attach(EFI_SERIAL_IO_PROTOCOL* line, ENCODING encoding);
    void Detach() { Attach(nullptr, encoding_); }

    // Sends the changes that were put off, for whoever uses the terminal next.
    void Settle();

private:
    static constexpr int32_t kModeCount = 3;
    static constexpr int32_t kDefaultAttribute = TextAttribute(EFI_LIGHTGRAY, EFI_BLACK);
    static constexpr int32_t kUnknown = -1;

    class Transaction;

    EFI_STATUS Reset(bool extendedVerification);
    EFI_STATUS OutputString(const char16_t* text);
    EFI_STATUS TestString(const char16_t* text);
    EFI_STATUS QueryMode(size_t mode, size_t* columns, size_t* rows);
    EFI_STATUS SetMode(size_t mode);
    EFI_STATUS SetAttribute(size_t attribute);
    EFI_STATUS ClearScreen();
    EFI_STATUS SetCursorPosition(size_t column, size_t row);
    EFI_STATUS EnableCursor(bool visible);

    bool CanShow(char16_t character) const;
    void Output(char16_t character);
    void PutGlyph(char16_t character);
    void ReturnCarriage();
    void FeedLine();
    void ForgetWideCells(int32_t column);

    void SyncAttribute();
    void SyncCursor();
    void SendControl(const char* format, const auto&... arguments);
    void SendCharacter(char16_t character);
    void Send(NarrowView bytes);
    void Flush();

    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL protocol_;
    SIMPLE_TEXT_OUTPUT_MODE mode_ = {.MaxMode = kModeCount,
                                     .Mode = 0,
                                     .Attribute = kDefaultAttribute,
                                     .CursorColumn = 0,
                                     .CursorRow = 0,
                                     .CursorVisible = true};

    // The terminal's state, which follows the mode's only when the difference would be seen.
    int32_t sentAttribute_ = kDefaultAttribute;
    int32_t sentColumn_ = 0;
    int32_t sentRow_ = 0;
    // Since the cursor was last placed: how much further right the terminal's cursor stands for
    // the glyphs that it draws two cells wide, and whether the rest of the row falls past its end.
    int32_t wideCells_ = 0;
    bool rowIsFull_ = false;

    // Until the screen is cleared, and again once it scrolls, our first row may not be the
    // terminal's.
    bool rowsAgree_ = false;

    EFI_SERIAL_IO_PROTOCOL* line_ = nullptr;
    ENCODING encoding_ = ENCODING::Utf8;
    std::array<char, 128> pending_ = {};
    size_t pendingSize_ = 0;
    bool lineFailed_ = false;
};

constexpr Screen::Screen()
    : protocol_{
          .Reset = Forward<&Screen::protocol_, &Screen::Reset>,
          .OutputString = Forward<&Screen::protocol_, &Screen::OutputString>,
          .TestString = Forward<&Screen::protocol_, &Screen::TestString>,
          .QueryMode = Forward<&Screen::protocol_, &Screen::QueryMode>,
          .SetMode = Forward<&Screen::protocol_, &Screen::SetMode>,
          .SetAttribute = Forward<&Screen::protocol_, &Screen::SetAttribute>,
          .ClearScreen = Forward<&Screen::protocol_, &Screen::ClearScreen>,
          .SetCursorPosition = Forward<&Screen::protocol_, &Screen::SetCursorPosition>,
          .EnableCursor = Forward<&Screen::protocol_, &Screen::EnableCursor>,
          .Mode = &mode_,
      }
{}

} // namespace standin::console
