/*
 * Lets a test work a form by taking turns with the firmware's thread. When the firmware reads a
 * key, the console's callback gives the test the turn and waits; Send stores a key and gives the
 * turn back until the firmware wants another or has ended. The row helpers read the screen's text
 * to see where the highlight is and press keys through Send.
 */
#include "tests/support/forms/form_user.h"

#include <iostream>
#include <sstream>

static std::string WithSingleBlanks(const std::string& text)
{
    std::istringstream words(text);
    std::string joined;
    for (std::string word; words >> word;)
        joined += (joined.empty() ? "" : " ") + word;
    return joined;
}

FormUser::FormUser(std::function<void()> firmware)
    : console_([this] {
          turns_.Give(false);
          turns_.Await(true);
          // Taking the key leaves none behind, so a turn given without one, as in the destructor,
          // reads as a failed keyboard.
          return std::exchange(key_, std::nullopt);
      }),
      firmware_([this, firmware = std::move(firmware)] {
          firmware();
          done_ = true;
          turns_.Give(false);
      })
{
    turns_.Await(false);
}

FormUser::~FormUser()
{
    while (!done_) {
        turns_.Give(true);
        turns_.Await(false);
    }
    firmware_.join();
}

void FormUser::Send(EFI_INPUT_KEY key)
{
    // With the firmware's thread finished, nobody would hand the turn back and the wait would
    // never end.
    if (done_)
        return;
    key_ = key;
    turns_.Give(true);
    turns_.Await(false);
}

std::string FormUser::Title() const
{
    return WithSingleBlanks(console_.Row(0));
}

bool FormUser::Sees(std::string_view text) const
{
    return console_.Text().find(text) != std::string::npos;
}

std::string FormUser::Highlighted() const
{
    const std::string text = console_.Text();
    // A pointer next to a box's border wins over a bare one. From "│ ► Manual │" the text up to
    // the next border is taken, giving "Manual".
    for (const std::string pointer : {"│ ►", "►"}) {
        if (const size_t at = text.find(pointer); at != std::string::npos) {
            const size_t start = at + pointer.size();
            const size_t end = std::min(text.find('\n', start), text.find("│", start));
            return WithSingleBlanks(text.substr(start, end - start));
        }
    }
    return "";
}

void FormUser::Type(std::string_view text)
{
    for (const char character : text)
        Send({SCAN_NULL, static_cast<char16_t>(character)});
}

void FormUser::Select(std::string_view row)
{
    constexpr size_t kMostRows = 1000;
    for (size_t tries = 0; !Highlighted().starts_with(row); tries++) {
        if (tries == kMostRows) {
            std::cerr << "No row begins with \"" << row << "\":\n" << console_.Text();
            std::abort();
        }
        Press(SCAN_DOWN);
    }
}

void FormUser::Enter(std::string_view row)
{
    Select(row);
    Type("\r");
}

void FormUser::Pick(std::string_view row, std::string_view option)
{
    Enter(row);
    Enter(option);
}

void FormUser::Fill(std::string_view row, std::string_view text)
{
    Enter(row);
    Press(SCAN_DELETE);
    Type(text);
    Type("\r");
}
