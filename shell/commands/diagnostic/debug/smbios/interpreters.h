// What the coded fields of SMBIOS mean.
#pragma once

#include "shell/commands/diagnostic/debug/commands.h"

namespace shell::debug1 {

// The names of the keys from First on, separated by '|'; or one name for First to Last.
struct KEY_TEXT_ROW {
    uint16_t First;
    NarrowView Names;
    uint16_t Last = 0;
};
using KeyTexts = std::initializer_list<KEY_TEXT_ROW>;

struct CODE_TABLE {
    enum KIND : uint8_t { Values, Bits };

    Msg Header;
    KIND Kind;
    uint8_t Blanks; // before each name
    KeyTexts Rows;
    uint8_t Shift = 0;
    uint32_t Mask = UINT32_MAX;

    void Display(uint64_t field) const;
};

// Empty for a key without a name.
NarrowView LookupKeyText(KeyTexts rows, uint64_t key);

// Prints the message that some bits choose. The last one also stands for all higher values.
void PrintChoice(uint64_t field, uint8_t shift, uint8_t width,
                 std::initializer_list<MESSAGE_ID> texts);

inline void PrintFlag(uint64_t field, uint8_t bit, MESSAGE_ID set, MESSAGE_ID clear = {})
{
    PrintChoice(field, bit, 1, {clear, set});
}

// For each bit from `first` to `last` that is set, one of a run of messages.
void PrintFlags(uint64_t field, uint8_t first, uint8_t last, Msg firstText);

// 0 for a size that no number shows.
constexpr uint32_t ModuleMegabytes(size_t exponent)
{
    return exponent < 31 ? 1 << exponent : 0;
}

// Fields that are made of several smaller ones.
void DisplayBiosCharacteristics(uint64_t field);
void DisplayBiosCharacteristicsExt1(uint64_t field);
void DisplayChassisType(uint64_t field);
void DisplayProcessorFamily(uint64_t field);
void DisplayProcessorVoltage(uint64_t field);
void DisplayProcessorStatus(uint64_t field);
void DisplayBankConnections(uint64_t field);
void DisplayModuleSize(uint64_t field);
void DisplayCacheConfiguration(uint64_t field);
void DisplayBootStatus(uint64_t field);
void DisplaySbdsManufactureDate(uint64_t field);
void DisplayResetCapabilities(uint64_t field);
void DisplayHardwareSecurity(uint64_t field);
void DisplayRemoteAccessConnections(uint64_t field);
void DisplayPowerSupplyCharacteristics(uint64_t field);
void DisplayTpmCharacteristics(uint64_t field);
void DisplayDeviceState(uint64_t field);
void DisplayIpmiRevision(uint64_t field);
void DisplayExtendedRomSize(uint64_t field);
void DisplaySelAccessMethod(uint64_t field);
void DisplaySelLogStatus(uint64_t field);
void DisplaySelHeaderFormat(uint64_t field);

} // namespace shell::debug1
