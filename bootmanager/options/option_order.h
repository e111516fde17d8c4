// The stored options of a kind, and the variable ("BootOrder") that lists them. Recovery options
// have no such list: they go by their numbers.
#pragma once

#include "bootmanager/options/load_option.h"

namespace boot {

using OptionOrder = Array<uint16_t>;

// An absent variable is an empty order, and the other way round.
Result<OptionOrder> ReadOptionOrder(LOAD_OPTION_KIND kind);
EFI_STATUS WriteOptionOrder(LOAD_OPTION_KIND kind, std::span<const uint16_t> order);

// EFI_NOT_FOUND also for a variable that is not 2 bytes long.
Result<uint16_t> ReadBootNext();

// The lowest number that neither the order nor "BootNext" has. An unlisted variable may have it.
Result<uint16_t> FindFreeOptionNumber(LOAD_OPTION_KIND kind);

constexpr size_t kEndOfOrder = SIZE_MAX;

// Gives the option a free number if it has none, stores it and lists it. EFI_ALREADY_STARTED when
// its own number is listed already.
EFI_STATUS AddLoadOptionToOrder(LOAD_OPTION_RECORD& option, size_t position = kEndOfOrder);

// Takes it off the order, then deletes its variable: EFI_NOT_FOUND when there was none.
EFI_STATUS RemoveLoadOption(size_t number, LOAD_OPTION_KIND kind);

// In their order. A listed option that is missing or malformed is removed on the way; any other
// failure is given back and removes nothing.
Result<LoadOptions> ReadAllLoadOptions(LOAD_OPTION_KIND kind);

} // namespace boot
