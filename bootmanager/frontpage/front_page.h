// The first setup screen: the banner, the language, the way to the other screens, and the way out.
#pragma once

#include "base/result.h"
#include "uefi/protocol/hii_config_access.h"

namespace front_page {

// Returns when the user leaves, with what the browser asks for.
Result<EFI_BROWSER_ACTION_REQUEST> SendFrontPageForm();

} // namespace front_page
