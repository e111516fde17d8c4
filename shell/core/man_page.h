// Help in the form of a manual page: a ".TH" header, then sections that begin with ".SH".
#pragma once

#include "base/pool_string.h"
#include "base/result.h"

namespace shell {

// The lines of the sections that the comma-separated list names, or of all, each ended by CR LF.
// EFI_NOT_FOUND when the page's first header is another command's or no line is selected.
Result<WideString> ExtractManSections(WideView page, WideView command,
                                      std::optional<WideView> sections);

} // namespace shell
