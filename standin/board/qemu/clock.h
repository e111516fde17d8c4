// The machine's clock and its alarm.
#pragma once

#include <cstdint>

namespace standin::board {

constexpr uint8_t kAlarmVector = 0x20;
constexpr uint8_t kSpuriousVector = 0x2F;

// The gates of both vectors must be there. It turns interrupts on.
void StartClock();

// At ExitBootServices.
void StopClock();

} // namespace standin::board
