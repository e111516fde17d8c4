// A person in front of the form browser, for tests on the Linux board.
//
//     FormUser user([&] { (void)driver.Show(); });
//     user.Pick("Mode", "Manual");
//     user.Press(SCAN_F10);
#pragma once

#include <thread>

#include "tests/support/firmware_turns.h"
#include "tests/support/forms/fake_console.h"

// The firmware runs on a thread of its own, but never at the same time as the test: each step
// returns once the firmware wants another key or is done.
class FormUser {
public:
    explicit FormUser(std::function<void()> firmware);

    // Makes the keyboard fail, which ends any form that is still open.
    ~FormUser();

    bool IsDone() const { return done_; }
    const FakeConsole& Console() const { return console_; }
    std::string Title() const;
    bool Sees(std::string_view text) const;

    // The highlighted row of the topmost box, else of the form, with single blanks.
    std::string Highlighted() const;

    void Press(EFI_SCAN_CODE key) { Send({key, 0}); }
    void Type(std::string_view text);

    // These find a row by how it begins, and end the test's process if there is none.
    void Select(std::string_view row);
    void Enter(std::string_view row);
    void Pick(std::string_view row, std::string_view option);
    void Fill(std::string_view row, std::string_view text);

private:
    void Send(EFI_INPUT_KEY key);

    FakeConsole console_;
    FirmwareTurns turns_;
    bool done_ = false;
    std::optional<EFI_INPUT_KEY> key_;
    std::thread firmware_;
};
