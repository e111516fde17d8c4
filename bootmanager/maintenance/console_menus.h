// The devices and terminals that can be consoles, and the writer of the console variables.
#pragma once

#include "bootmanager/maintenance/terminal.h"

namespace maintenance {

struct CONSOLE_DEVICE {
    DpOwner Path;
    bool InUse;
};

// As they were found. The user's changes are in the store.
struct CONSOLE_MENUS {
    Array<CONSOLE_DEVICE> Devices[kConsoles]; // without the terminals
    Array<TERMINAL> Terminals;

    // A console whose variables could not be read lists nothing, and its variable is left alone:
    // written from what little is known, it would lose the devices in it.
    std::array<bool, kConsoles> Known = {};

    static Result<CONSOLE_MENUS> Build();

    // The check boxes and the terminals' settings.
    void Seed(BMM_FORM_DATA& data) const;
    EFI_STATUS WriteConsoleVariable(CONSOLE console, const BMM_FORM_DATA& data) const;
    void AdoptLineSettings(const BMM_FORM_DATA& data);
};

} // namespace maintenance
