// Glyphs for the characters of our texts that a graphical console's own font may lack.
#pragma once

#include "base/hii/package_list.h"

namespace front_page {

RegisteredPackageList RegisterSetupFonts();

} // namespace front_page
