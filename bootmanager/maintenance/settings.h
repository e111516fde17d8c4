// What the firmware's variables say, as menus and as a store; and making them say something else.
#pragma once

#include "base/function_ref.h"
#include "base/hii/form_driver.h"
#include "bootmanager/maintenance/console_menus.h"
#include "bootmanager/maintenance/option_menu.h"

namespace maintenance {

// An answer that names a menu entry by its place, with the option that was there when it was given.
struct HEARD_CHOICE {
    uint32_t Answer;
    std::optional<uint16_t> Number; // none for "no BootNext"
};

// Edits live in the browser's copy of the store. A browser need not read the store again after a
// commit, and the places in the copy that it keeps then name other options: so of the answers that
// name an option by its place, only those that the callbacks heard since the last commit count.
struct SETTINGS {
    OptionMenu Options[kOptionLists] = {OptionMenu(boot::OptionKindBoot),
                                        OptionMenu(boot::OptionKindDriver)};
    CONSOLE_MENUS Consoles;
    BMM_FORM_DATA Committed = {};
    DpView ChosenFile = nullptr; // while the user describes a new option

    std::optional<HEARD_CHOICE> BootNextChoice;
    std::optional<uint16_t> Deletions[kOptionLists][kMaxEntries]; // the option ticked at each place

    EFI_STATUS Read();

    // Rebuilds the option menus, and with them the fields that refer to their entries. What was
    // heard is forgotten.
    void ReadOptions();

    // The same, keeping the meaning of the user's unsaved BootNext. `meanwhile` may commit others.
    void ReadOptionsAfter(FunctionRef<void()> meanwhile, BMM_FORM_DATA& answers);

    // Refused for an answer that names no entry.
    EFI_STATUS HearBootNext(uint32_t answer);
    void HearDeletion(OPTION_LIST list, size_t place, bool ticked);
    void ForgetDeletions();

    // What the answers mean now: those that were not heard are replaced by the committed ones.
    void Reconcile(BMM_FORM_DATA& answers) const;

    // Writes the fields that differ, up to the first that fails; the route's progress then names
    // that one. EFI_INVALID_PARAMETER, with nothing written, for answers that no form offers.
    EFI_STATUS Commit(BMM_FORM_DATA& data, const CONFIG_ROUTE& route);
};

} // namespace maintenance
