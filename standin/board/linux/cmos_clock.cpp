#include "standin/board/linux/cmos_clock.h"

#include "base/dxe/event.h"

namespace standin::board {
namespace {

constexpr uint8_t kYear = 0x09;
constexpr uint8_t kControl = 0x0B;
constexpr uint8_t kValidity = 0x0D;
constexpr uint8_t kCentury = 0x32;
constexpr uint8_t kHours24 = 0x02;
constexpr uint8_t kSetting = 0x80;
constexpr uint8_t kBatteryGood = 0x80;
constexpr int kEpochYear = 1900;

constexpr struct {
    uint8_t Index;
    int std::tm::*Field;
    int Offset;
} kFields[] = {
    {0x00, &std::tm::tm_sec, 0},  {0x02, &std::tm::tm_min, 0}, {0x04, &std::tm::tm_hour, 0},
    {0x07, &std::tm::tm_mday, 0}, {0x08, &std::tm::tm_mon, 1},
};

uint8_t ToBcd(int value)
{
    return value / 10 << 4 | value % 10;
}

int FromBcd(uint8_t value)
{
    return (value >> 4) * 10 + (value & 0xF);
}

} // namespace

bool CmosClock::IsBeingSet() const
{
    return (bytes_[kControl] & kSetting) != 0;
}

void CmosClock::Latch(uint64_t now)
{
    const std::time_t seconds = atStart_ + now / kTimerSecond;
    const std::tm time = *std::gmtime(&seconds);
    for (const auto& [index, field, offset] : kFields)
        bytes_[index] = ToBcd(time.*field + offset);
    bytes_[kYear] = ToBcd((time.tm_year + kEpochYear) % 100);
    bytes_[kCentury] = ToBcd((time.tm_year + kEpochYear) / 100);
    bytes_[kControl] |= kHours24;
    bytes_[kValidity] = kBatteryGood;
}

uint8_t CmosClock::Read(uint64_t now)
{
    if (!IsBeingSet())
        Latch(now);
    return bytes_[index_];
}

void CmosClock::Write(uint8_t value, uint64_t now)
{
    if (!IsBeingSet())
        Latch(now);
    bytes_[index_] = value;

    std::tm time = {.tm_year =
                        FromBcd(bytes_[kCentury]) * 100 + FromBcd(bytes_[kYear]) - kEpochYear};
    for (const auto& [index, field, offset] : kFields)
        time.*field = FromBcd(bytes_[index]) - offset;
    atStart_ = timegm(&time) - now / kTimerSecond;
}

} // namespace standin::board
