// The boot manager's policy, as chapter 3 of UEFI lays it down.
#pragma once

namespace standin::selection {

[[noreturn]] void SelectAndBoot();

} // namespace standin::selection
