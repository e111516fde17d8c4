// Dates and times as directory entries store them: local time, to two seconds, from 1980 to 2107.
#pragma once

#include <optional>

#include "standin/storage/fat/layout.h"

namespace standin::storage::fat {

struct TIMESTAMP {
    uint16_t Date;
    uint16_t Time;
    uint8_t Hundredths; // up to 199; kept for the time of creation only
};

// Nothing if a field is out of its range. A year that cannot be stored becomes the nearest that
// can.
std::optional<TIMESTAMP> ToTimestamp(const EFI_TIME& time);

// All zero, which stands for "no time", if the stamp is not a valid one.
EFI_TIME FromTimestamp(TIMESTAMP stamp);

// An entry without a name, made now.
ENTRY NewEntry(uint8_t attributes);

// Notes that the file changed just now, and is due to be archived.
void MarkWritten(ENTRY& entry);

} // namespace standin::storage::fat
