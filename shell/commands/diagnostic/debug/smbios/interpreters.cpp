/*
 * Turns the raw number in a coded SMBIOS field into lines on the console. A value takes one of two
 * ways: a CODE_TABLE shifts and masks it and finds its name with LookupKeyText, or a function cuts
 * it into bit ranges and lets PrintChoice, PrintFlag and PrintFlags choose a message for each.
 * Some functions join both ways, using a table for one part and a flag for another. Nothing is
 * kept between calls, so the order of the calls in a function is the order of the output.
 */
#include "shell/commands/diagnostic/debug/smbios/interpreters.h"

#include "shell/commands/diagnostic/debug/smbios/code_tables.h"

namespace shell::debug1 {
namespace {

// A name that reaches this length is cut, and loses its line end.
constexpr size_t kLongestName = 65;
// Indents are cut from this text, so a table cannot get more blanks than it holds.
constexpr NarrowView kBlanks = "  ";

// Each bit that gets its name printed is cleared from the local copy, so what is left at the end
// is the set bits without a name. With bits 0x5 and a name for bit 0 only, that name is printed
// and 0x4 is reported as reserved.
void PrintBitList(const CODE_TABLE& table, uint32_t bits)
{
    bool any = false;
    for (size_t bit = 0; bit < 32; bit++) {
        const NarrowView name = LookupKeyText(table.Rows, bit);
        if (BitField(bits, bit, 1) && !name.empty()) {
            // std::exchange yields the old value, so the first name gets no separator and the
            // later ones do.
            Print(u"%a%a%a", std::exchange(any, true) ? " | " : "", kBlanks.substr(0, table.Blanks),
                  name);
            bits &= ~(uint32_t{1} << bit);
        }
    }
    // This follows names, not bits: a value with only unnamed bits gets this message and the next
    // one.
    if (!any)
        Print(Msg::SmbiosNoInfo);
    if (bits != 0)
        Print(Msg::SmbiosReservedBitsSet, bits);
    Print(u"\n");
}

struct RESERVED_BIT {
    uint8_t Bit;
    Msg Text;
};

// The order of the list is the priority, as the search ends at the first bit that is set. With
// bits 7 and 3 both set, a list that starts with 7 reports only bit 7.
void PrintFirstReservedBit(uint64_t field, std::initializer_list<RESERVED_BIT> bits)
{
    for (const RESERVED_BIT& reserved : bits) {
        if (BitField(field, reserved.Bit, 1)) {
            Print(reserved.Text);
            return;
        }
    }
}

} // namespace

// Rows are tried in order and the first match wins. In a list row the keys count up from First,
// one for each name: {0, "Free-form string|RFC4122 UUID string"} gives the second name for key 1.
NarrowView LookupKeyText(KeyTexts rows, uint64_t key)
{
    for (const KEY_TEXT_ROW& row : rows) {
        if (row.Last != 0 && row.First <= key && key <= row.Last)
            return row.Names;
        NarrowView names = row.Names;
        // A range row whose key did not match also comes here and finds nothing: its one name
        // stands for First, which the range test has already ruled out.
        for (size_t current = row.First; !names.empty(); current++) {
            const NarrowView name = TakeField(names, '|');
            if (current == key)
                return name;
        }
    }
    return {};
}

void CODE_TABLE::Display(uint64_t field) const
{
    Print(Header);
    // The shift comes before the mask, so Mask is written for the shifted value. With Shift 5 and
    // Mask 7, 0xA3 gives 5.
    const uint32_t value = field >> Shift & Mask;
    if (Kind == Bits)
        return PrintBitList(*this, value);

    const NarrowView name = LookupKeyText(Rows, value);
    // The blanks count towards the limit: with two of them 63 characters are left, so a name of 62
    // still gets its line end and one of 63 does not.
    const size_t room = kLongestName - Blanks;
    if (name.empty())
        Print(Msg::SmbiosUndefinedValue);
    else
        Print(name.size() < room ? u"%a%a\n" : u"%a%a", kBlanks.substr(0, Blanks),
              name.substr(0, room));
}

// `texts` must not be empty, as size() - 1 would wrap. With three texts, the values 2 to 7 of a
// 3-bit field all choose the third.
void PrintChoice(uint64_t field, uint8_t shift, uint8_t width,
                 std::initializer_list<MESSAGE_ID> texts)
{
    const MESSAGE_ID text =
        texts.begin()[std::min<size_t>(BitField(field, shift, width), texts.size() - 1)];
    // An Id of 0 prints nothing, which lets a caller leave a choice silent.
    if (text.Id != 0)
        Print(static_cast<Msg>(text.Id));
}

// The messages must have consecutive ids in the order of the bits, since bit `first` + n takes the
// id n above `firstText`. Keep `last` below 255, or the 8-bit counter wraps and the loop does not
// end.
void PrintFlags(uint64_t field, uint8_t first, uint8_t last, Msg firstText)
{
    for (uint8_t bit = first; bit <= last; bit++)
        PrintFlag(field, bit, static_cast<Msg>(StringId(firstText) + bit - first));
}

void DisplayBiosCharacteristics(uint64_t field)
{
    Print(Msg::SmbiosBiosCharacteristics);
    // Bit 0 shares its message with bit 1, where the run begins. Starting the run at 0 would move
    // each later message by one bit.
    PrintFlag(field, 0, Msg::SmbiosReservedBit);
    PrintFlags(field, 1, 31, Msg::SmbiosReservedBit);
    // These two lines do not depend on the field; bits 32 to 63 are not decoded here.
    Print(Msg::SmbiosBiosVendorBits);
    Print(Msg::SmbiosSystemVendorBits);
}

void DisplayBiosCharacteristicsExt1(uint64_t field)
{
    Print(Msg::SmbiosBiosCharacteristicsExtension);
    PrintFlags(field, 0, 7, Msg::SmbiosAcpiSupported);
}

void DisplayChassisType(uint64_t field)
{
    // The table gets the whole value, bit 7 included, so only its Mask can keep the lock flag out
    // of the lookup.
    kChassisType.Display(field);
    PrintFlag(field, 7, Msg::SmbiosChassisLockPresent);
}

void DisplayProcessorFamily(uint64_t field)
{
    const NarrowView name = LookupKeyText(kProcessorFamilies, field);
    if (name.empty())
        Print(Msg::SmbiosUndefinedProcessorFamily);
    else
        Print(u"%a\n", name);
}

void DisplayProcessorVoltage(uint64_t field)
{
    Print(Msg::SmbiosProcessorVoltage);
    // Bit 7 decides how the low seven bits are read: as one number when set, else as separate
    // flags. 0x8C passes 12 to the message.
    if (BitField(field, 7, 1))
        Print(Msg::SmbiosProcessorCurrentVoltage, BitField(field, 0, 7));
    else
        PrintFlags(field, 0, 6, Msg::Smbios5vSupported);
}

void DisplayProcessorStatus(uint64_t field)
{
    Print(Msg::SmbiosProcessorStatus);
    // Highest bit first, and at most one of them is reported.
    PrintFirstReservedBit(field, {{7, Msg::SmbiosErrorReservedBit7},
                                  {5, Msg::SmbiosErrorReservedBit5},
                                  {4, Msg::SmbiosErrorReservedBit4},
                                  {3, Msg::SmbiosErrorReservedBit3}});
    PrintFlag(field, 6, Msg::SmbiosCpuSocketPopulated, Msg::SmbiosCpuSocketUnpopulated);
    PrintChoice(field, 0, 3,
                {Msg::SmbiosUnknown, Msg::SmbiosCpuEnabled, Msg::SmbiosCpuDisabledUser,
                 Msg::SmbiosCpuDisabledBios, Msg::SmbiosCpuIdleWaiting, Msg::SmbiosReservedValue,
                 Msg::SmbiosReservedValue, Msg::SmbiosOthers});
}

void DisplayBankConnections(uint64_t field)
{
    constexpr uint32_t kNoBank = 0xF;
    const uint32_t first = BitField(field, 4, 4);
    const uint32_t second = BitField(field, 0, 4);
    Print(Msg::SmbiosBankConnections);
    // 0xF in the low half means that there is no second bank: 0x1F shows bank 1 alone, 0x12 shows
    // banks 1 and 2.
    if (second == kNoBank)
        Print(Msg::SmbiosOneBank, first, first);
    else
        Print(Msg::SmbiosTwoBanks, first, second, first, second);
}

void DisplayModuleSize(uint64_t field)
{
    constexpr uint32_t kFirstSpecialSize = 0x7D;
    const uint32_t exponent = BitField(field, 0, 7);
    Print(Msg::SmbiosModuleSizeTitle);
    // 0x7D to 0x7F are codes, not exponents; the subtraction turns them into choices 0 to 2. For
    // 0x85 the exponent is 5, so the size is 32 and bit 7 selects the double-bank message.
    if (exponent >= kFirstSpecialSize)
        PrintChoice(exponent - kFirstSpecialSize, 0, 2,
                    {Msg::SmbiosModuleSizeUnknown, Msg::SmbiosModuleNotEnabled,
                     Msg::SmbiosModuleNotInstalled});
    else
        Print(Msg::SmbiosModuleSize, ModuleMegabytes(exponent));
    PrintFlag(field, 7, Msg::SmbiosModuleDoubleBank, Msg::SmbiosModuleSingleBank);
}

void DisplayCacheConfiguration(uint64_t field)
{
    Print(Msg::SmbiosCacheConfiguration);
    PrintFirstReservedBit(field, {{15, Msg::SmbiosErrorReservedBit15},
                                  {14, Msg::SmbiosErrorReservedBit14},
                                  {13, Msg::SmbiosErrorReservedBit13},
                                  {12, Msg::SmbiosErrorReservedBit12},
                                  {11, Msg::SmbiosErrorReservedBit11},
                                  {10, Msg::SmbiosErrorReservedBit10},
                                  {4, Msg::SmbiosErrorReservedBit4}});
    PrintChoice(field, 8, 2,
                {Msg::SmbiosWriteThrough, Msg::SmbiosWriteBack, Msg::SmbiosVariesWithAddress,
                 Msg::SmbiosUnknown});
    PrintFlag(field, 7, Msg::SmbiosEnabledPrefix, Msg::SmbiosDisabled);
    PrintChoice(field, 5, 2,
                {Msg::SmbiosInternalCache, Msg::SmbiosExternalCache, Msg::SmbiosReservedValue,
                 Msg::SmbiosUnknown});
    PrintFlag(field, 3, Msg::SmbiosSocketed, Msg::SmbiosNotSocketed);
    // The level is stored from 0. 0x0180 reads as write-back, enabled, internal, not socketed,
    // level 1.
    Print(Msg::SmbiosCacheLevel, BitField(field, 0, 3) + 1);
}

void DisplayBootStatus(uint64_t field)
{
    Print(Msg::SmbiosSystemBootStatus);
    // 0xC0 to 0xFF are product codes and 0x80 to 0xBF OEM codes; below that, 9 to 0x7F share the
    // reserved message.
    if (BitField(field, 7, 1))
        PrintFlag(field, 6, Msg::SmbiosBootStatusProduct, Msg::SmbiosBootStatusOem);
    else
        PrintChoice(field, 0, 7,
                    {Msg::SmbiosNoErrorsDetected, Msg::SmbiosNoBootableMedia,
                     Msg::SmbiosOsFailedToLoad, Msg::SmbiosFirmwareFoundFailure,
                     Msg::SmbiosOsFoundFailure, Msg::SmbiosUserRequestedBoot,
                     Msg::SmbiosSystemSecurityViolation, Msg::SmbiosPreviouslyRequestedImage,
                     Msg::SmbiosWatchdogExpired, Msg::SmbiosBootStatusReserved});
}

void DisplaySbdsManufactureDate(uint64_t field)
{
    constexpr uint32_t kFirstYear = 1980;
    Print(Msg::SmbiosSbdsManufactureDate);
    // Day, month and year, from the low bits up. 0x506F is day 15, month 3, year 1980 + 40 = 2020.
    Print(Msg::SmbiosBatteryDate, BitField(field, 0, 5), BitField(field, 5, 4),
          kFirstYear + BitField(field, 9, 7));
}

void DisplayResetCapabilities(uint64_t field)
{
    Print(Msg::SmbiosSystemResetCapabilities);
    // Zero prints nothing; 1, 2 and 3 all give the message about reserved bits.
    PrintChoice(field, 6, 2, {{}, Msg::SmbiosResetReservedBits});
    PrintFlag(field, 5, Msg::SmbiosHasWatchdog, Msg::SmbiosHasNoWatchdog);
    // The first entry spells out the pair type, from which the bare braces take theirs.
    for (const auto& [title, shift] :
         {std::pair(Msg::SmbiosBootOptionOnLimit, 3), {Msg::SmbiosBootOption, 1}}) {
        Print(title);
        PrintChoice(field, shift, 2,
                    {Msg::SmbiosReservedValue, Msg::SmbiosResetToOs, Msg::SmbiosResetToUtilities,
                     Msg::SmbiosDoNotReboot});
    }
    Print(BitField(field, 0, 1) ? Msg::SmbiosResetEnabled : Msg::SmbiosResetDisabled);
}

void DisplayHardwareSecurity(uint64_t field)
{
    Print(Msg::SmbiosHardwareSecuritySettings);
    // Four settings of two bits each, from the top down. 0x40 reports the power-on password as
    // enabled and the other three as disabled.
    for (const auto& [title, shift] : {std::pair(Msg::SmbiosPowerOnPasswordStatus, 6),
                                       {Msg::SmbiosKeyboardPasswordStatus, 4},
                                       {Msg::SmbiosAdministratorPasswordStatus, 2},
                                       {Msg::SmbiosFrontPanelResetStatus, 0}}) {
        Print(title);
        PrintChoice(field, shift, 2,
                    {Msg::SmbiosDisabled, Msg::SmbiosSettingEnabled, Msg::SmbiosNotImplemented,
                     Msg::SmbiosUnknown});
    }
}

void DisplayRemoteAccessConnections(uint64_t field)
{
    Print(Msg::SmbiosRemoteConnections);
    PrintChoice(field, 2, 6, {{}, Msg::SmbiosConnectionsReservedBits});
    PrintFlag(field, 1, Msg::SmbiosOutboundConnectionEnabled,
              Msg::SmbiosOutboundConnectionDisabled);
    PrintFlag(field, 0, Msg::SmbiosInboundConnectionEnabled, Msg::SmbiosInboundConnectionDisabled);
}

void DisplayPowerSupplyCharacteristics(uint64_t field)
{
    Print(Msg::SmbiosPowerSupplyCharacteristics);
    // 0x11A2 shows no reserved bits, then switching, OK, auto-switch, plugged, present and not
    // hot-replaceable.
    PrintChoice(field, 14, 2, {{}, Msg::SmbiosSupplyReservedBits});
    Print(Msg::SmbiosSupplyType);
    PrintChoice(field, 10, 4,
                {Msg::SmbiosSupplyTypeReserved, Msg::SmbiosSupplyOther, Msg::SmbiosUnknown,
                 Msg::SmbiosLinear, Msg::SmbiosSwitching, Msg::SmbiosBattery, Msg::SmbiosUps,
                 Msg::SmbiosConverter, Msg::SmbiosRegulator, Msg::SmbiosSupplyTypeReserved});
    Print(Msg::SmbiosSupplyStatus);
    PrintChoice(field, 7, 3,
                {Msg::SmbiosSupplyStatusUndefined, Msg::SmbiosSupplyOther, Msg::SmbiosUnknown,
                 Msg::SmbiosSupplyOk, Msg::SmbiosNonCritical, Msg::SmbiosSupplyFailed,
                 Msg::SmbiosSupplyStatusUndefined});
    Print(Msg::SmbiosInputVoltageSwitching);
    PrintChoice(field, 3, 4,
                {Msg::SmbiosSupplyRangeReserved, Msg::SmbiosSupplyOther, Msg::SmbiosUnknown,
                 Msg::SmbiosManual, Msg::SmbiosAutoSwitch, Msg::SmbiosWideRange,
                 Msg::SmbiosNotApplicable, Msg::SmbiosSupplyRangeReserved});
    PrintFlag(field, 2, Msg::SmbiosPowerSupplyUnplugged, Msg::SmbiosPowerSupplyPlugged);
    PrintFlag(field, 1, Msg::SmbiosPowerSupplyPresent, Msg::SmbiosPowerSupplyAbsent);
    PrintFlag(field, 0, Msg::SmbiosPowerSupplyHotReplaceable,
              Msg::SmbiosPowerSupplyNotHotReplaceable);
}

void DisplayTpmCharacteristics(uint64_t field)
{
    Print(Msg::SmbiosTpmDeviceCharacteristics);
    PrintFlag(field, 0, Msg::SmbiosReservedBit);
    PrintFlag(field, 1, Msg::SmbiosReservedBit);
    PrintFlags(field, 2, 5, Msg::SmbiosTpmCharacteristicsUnsupported);
    Print(Msg::SmbiosTpmReservedBits);
}

void DisplayDeviceState(uint64_t field)
{
    Print(BitField(field, 7, 1) ? u"Device Enabled\n" : u"Device Disabled\n");
    kOnboardDeviceType.Display(field);
}

void DisplayIpmiRevision(uint64_t field)
{
    Print(Msg::SmbiosIpmiRevision, BitField(field, 4, 4), BitField(field, 0, 4));
}

void DisplayExtendedRomSize(uint64_t field)
{
    // Bits 14 and 15 hold the unit, and each value but 0 reads as GB: 0x4010 is 16 GB.
    Print(Msg::SmbiosExtendedRomSize, BitField(field, 0, 14),
          BitField(field, 14, 2) == 0 ? u"MB" : u"GB");
}

void DisplaySelAccessMethod(uint64_t field)
{
    Print(Msg::SmbiosAccessMethod);
    if (BitField(field, 7, 1))
        Print(Msg::SmbiosAccessMethodOem);
    else
        PrintChoice(field, 0, 7,
                    {Msg::SmbiosAccessIndexedIo1x8, Msg::SmbiosAccessIndexedIo2x8,
                     Msg::SmbiosAccessIndexedIo1x16, Msg::SmbiosAccessMemoryMapped,
                     Msg::SmbiosAccessGpnv, Msg::SmbiosAccessMethodFuture});
}

void DisplaySelLogStatus(uint64_t field)
{
    constexpr uint32_t kReservedBits = 0xFC;
    Print(Msg::SmbiosLogStatus);
    PrintFlag(field, 0, Msg::SmbiosLogAreaValid);
    PrintFlag(field, 1, Msg::SmbiosLogAreaFull, Msg::SmbiosLogAreaNotFull);
    // The bits are shown in place, not shifted down: a status of 0x05 reports 0x4.
    if (field & kReservedBits)
        Print(Msg::SmbiosLogStatusReservedBits, field & kReservedBits);
}

void DisplaySelHeaderFormat(uint64_t field)
{
    Print(Msg::SmbiosLogHeaderFormat);
    if (BitField(field, 7, 1))
        Print(Msg::SmbiosHeaderFormatOem);
    else
        PrintChoice(
            field, 0, 7,
            {Msg::SmbiosNoHeader, Msg::SmbiosType1LogHeader, Msg::SmbiosHeaderFormatFuture});
}

} // namespace shell::debug1
