// The CMOS clock of the Linux board. It starts at the host's time, in UTC.
#pragma once

#include <cstdint>
#include <ctime>

namespace standin::board {

// `now` is the board's time.
class CmosClock {
public:
    void Select(uint8_t index) { index_ = index % sizeof(bytes_); }
    uint8_t Read(uint64_t now);
    void Write(uint8_t value, uint64_t now);

private:
    bool IsBeingSet() const;
    void Latch(uint64_t now);

    uint8_t index_ = 0;
    uint8_t bytes_[128] = {};
    std::time_t atStart_ = std::time(nullptr);
};

} // namespace standin::board
