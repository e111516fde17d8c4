// What the front page says of the machine.
#pragma once

#include "base/hii/strings.h"

namespace front_page {

// Sets the banner's texts in the page's package list. What SMBIOS does not tell stays empty.
void UpdateFrontPageBanner(EFI_HII_HANDLE page);

} // namespace front_page
