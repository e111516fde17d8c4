// The boot or driver options that can be edited, and the writers of their variables.
#pragma once

#include "bootmanager/options/load_option.h"

namespace maintenance {

struct NEW_OPTION {
    DpView FilePath;
    WideView Description;  // empty for the variable's name
    WideView OptionalData; // a NUL follows it
    bool ForceReconnect = false;
};

// The writers leave the entries alone, so an index keeps its meaning until the next Rebuild.
class OptionMenu {
public:
    explicit OptionMenu(boot::LOAD_OPTION_KIND kind) : kind_(kind) {}

    // Leaves out inactive and hidden boot options. After a failure the menu is empty.
    EFI_STATUS Rebuild();

    std::span<const boot::LOAD_OPTION_RECORD> Entries() const { return entries_.Span(); }
    std::optional<uint16_t> NumberAt(size_t index) const;
    std::optional<size_t> IndexOf(size_t number) const;

    // As the store holds an order. A run of legacy options of one type takes one place.
    void SeedOptionOrder(std::span<uint32_t> order) const;

    // Moves these options to the front of the stored order. All others keep theirs.
    EFI_STATUS WriteOrder(std::span<const uint32_t> order) const;

    // "BootNext" goes with its option. The entries stay.
    EFI_STATUS Delete(uint16_t number) const;

    EFI_STATUS Add(const NEW_OPTION& option) const;

private:
    Result<uint16_t> FreeOptionNumber() const;

    boot::LOAD_OPTION_KIND kind_;
    boot::LoadOptions entries_;
};

// Nothing deletes the variable.
EFI_STATUS WriteBootNext(std::optional<uint16_t> number);

} // namespace maintenance
