// The Unicode Collation 2 protocol for English. It knows the case of the letters of Latin-1.
#pragma once

#include "uefi/protocol/unicode_collation.h"

namespace standin::support {

extern EFI_UNICODE_COLLATION_PROTOCOL gCollation;

} // namespace standin::support
