// The store of a form set that has a question of every kind.
#pragma once

#include "uefi/types.h"

namespace sample {

enum MODE : uint8_t { kAutomatic, kManual };

struct ANSWERS {
    uint8_t Enabled;
    MODE Mode;
    uint16_t Port;
    char16_t Name[8];
    char16_t Secret[8];
    char16_t Serial[4];
    uint32_t Order[4];
    uint8_t Fast;
    uint8_t Reserved[3];
};

} // namespace sample
