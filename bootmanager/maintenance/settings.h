// What the firmware's variables say, as menus and as a store; and making them say something else.
#pragma once

#include "base/function_ref.h"
#include "base/hii/form_driver.h"
#include "bootmanager/maintenance/console_menus.h"
#include "bootmanager/maintenance/option_menu.h"

namespace maintenance {

// Edits live only in the browser's copy of the store, so there is nothing here for a discard to
// undo.
struct SETTINGS {
    OptionMenu Options[kOptionLists] = {OptionMenu(boot::OptionKindBoot),
                                        OptionMenu(boot::OptionKindDriver)};
    CONSOLE_MENUS Consoles;
    BMM_FORM_DATA Committed = {};
    DpView ChosenFile = nullptr; // while the user describes a new option

    EFI_STATUS Read();

    // Rebuilds the option menus, and with them the fields that refer to their entries.
    void ReadOptions();

    // The same, keeping the meaning of the user's unsaved answers. `meanwhile` may commit others.
    void ReadOptionsAfter(FunctionRef<void()> meanwhile, BMM_FORM_DATA& answers);

    // Writes the fields that differ, up to the first that fails; the route's progress then names
    // that one. EFI_INVALID_PARAMETER, with nothing written, for answers that no form offers.
    EFI_STATUS Commit(const BMM_FORM_DATA& data, const CONFIG_ROUTE& route);
};

} // namespace maintenance
