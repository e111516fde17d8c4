// CTRL-C, which asks the running command to stop, and CTRL-S, which holds its output.
#pragma once

#include "base/array.h"
#include "base/scope.h"
#include "shell/core/global_record.h"
#include "uefi/protocol/simple_text_input_ex.h"

namespace shell {

// Owns the key notifications. A console that cannot notify earns a message, but is no error.
class ControlKeys {
public:
    ControlKeys() = default;
    ~ControlKeys();

    EFI_STATUS RegisterBreakKeys();
    EFI_STATUS RegisterPauseKeys();

private:
    EFI_STATUS Register(char16_t letter);

    Array<void*> notifications_;
};

// While one lives, CTRL-S holds no output: a program that owns the screen takes it as its own key.
class PauseKeySuspension {
public:
    PauseKeySuspension() { gShell.OutputPaused = false; }
    PauseKeySuspension(const PauseKeySuspension&) = delete;

private:
    ScopedValue<bool> owned_{gShell.KeysOwnedByProgram, true};
};

// After a CTRL-S, waits for any other key.
void WaitWhileOutputIsPaused();

} // namespace shell
