// The system event log, which lies in memory at the address that its structure gives.
#include "shell/commands/diagnostic/debug/smbios/code_tables.h"
#include "shell/commands/diagnostic/debug/smbios/structure.h"

namespace shell::debug1 {
namespace {

constexpr uint8_t kMemoryMapped = 3;
constexpr uint8_t kFirstOemCode = 0x80;
constexpr uint8_t kEndOfLog = 0xFF;

struct [[gnu::packed]] EVENT_LOG_STRUCTURE {
    SMBIOS_HEADER Header;
    uint16_t AreaLength;
    uint16_t HeaderOffset;
    uint16_t DataOffset;
    uint8_t AccessMethod;
    uint8_t Status;
    uint32_t ChangeToken;
    uint32_t Address;
    uint8_t HeaderFormat;
};
static_assert(sizeof(EVENT_LOG_STRUCTURE) == 0x15);

struct LOG_HEADER_TYPE1 {
    uint8_t Oem[5];
    uint8_t TimeWindow;
    uint8_t CountIncrement;
    uint8_t ResetCmosAddress;
    uint8_t ResetCmosBit;
    uint8_t ChecksumStart;
    uint8_t ChecksumCount;
    uint8_t ChecksumOffset;
    uint8_t Reserved[3];
    uint8_t Revision;
};
static_assert(sizeof(LOG_HEADER_TYPE1) == 16);

// The time is in BCD.
struct EVENT_RECORD {
    uint8_t Type;
    uint8_t Length : 7;
    uint8_t WasRead : 1;
    uint8_t Year, Month, Day, Hour, Minute, Second;
};
static_assert(sizeof(EVENT_RECORD) == 8);

enum EVENT_FORMAT : uint8_t {
    NoData,
    Handle,
    Counter,
    HandleAndCounter,
    PostResults,
    ManagementType,
    ManagementTypeAndCounter
};

void DisplaySelHeaderType1(const LOG_HEADER_TYPE1& it)
{
    Print(Msg::SmbiosType1HeaderTitle);
    Print(Msg::SmbiosType1OemReserved, it.Oem[0], it.Oem[1], it.Oem[2], it.Oem[3], it.Oem[4]);
    Print(Msg::SmbiosMultipleEventTimeWindow, it.TimeWindow);
    Print(Msg::SmbiosMultipleEventCountIncrement, it.CountIncrement);
    Print(Msg::SmbiosResetCmosAddress, it.ResetCmosAddress);
    Print(Msg::SmbiosResetCmosBitIndex, it.ResetCmosBit);
    Print(Msg::SmbiosCmosChecksumStart, it.ChecksumStart);
    Print(Msg::SmbiosCmosChecksumCount, it.ChecksumCount);
    Print(Msg::SmbiosType1Reserved, it.Reserved[0], it.Reserved[1], it.Reserved[2]);
    Print(Msg::SmbiosType1HeaderRevision, it.Revision);
}

void DisplaySelLogHeader(uint8_t format, Bytes area)
{
    Print(Msg::SmbiosLogHeaderTitle);
    if (format >= kFirstOemCode)
        Print(Msg::SmbiosHeaderFormatOem);
    else
        PrintChoice(format, 0, 7,
                    {Msg::SmbiosNoHeader, Msg::SmbiosType1LogHeader, Msg::SmbiosLogHeaderFuture});
    if (const auto header = ReadAt<LOG_HEADER_TYPE1>(area); header && format == 1)
        DisplaySelHeaderType1(*header);
}

void DisplaySystemManagementType(uint32_t type)
{
    constexpr uint32_t kLastNamed = 0x30;
    constexpr uint32_t kProbes = 0x0001; // in the high half
    constexpr uint32_t kFirstOem = 0x80000000;
    if (type <= kLastNamed)
        return kSystemManagementType.Display(type);
    Print(kSystemManagementType.Header);
    Print(type >= kFirstOem       ? Msg::SmbiosManagementTypeOem
          : type >> 16 == kProbes ? Msg::SmbiosManagementProbeOutOfRange
                                  : Msg::SmbiosManagementTypeReserved);
}

// What the record is too short for is left out.
void DisplaySelVariableData(uint8_t format, ByteReader data)
{
    kEventLogDataFormat.Display(format);
    if (format == NoData || format > ManagementTypeAndCounter)
        Print(format == NoData         ? Msg::SmbiosEventWithoutData
              : format < kFirstOemCode ? Msg::SmbiosEventDataUnused
                                       : Msg::SmbiosEventDataOem);
    if (format == Handle || format == HandleAndCounter) {
        Print(Msg::SmbiosEventFailedElement);
        if (const auto handle = data.Read<uint16_t>())
            Print(Msg::SmbiosEventStructureHandle, *handle);
    }
    if (format == PostResults) {
        for (const CODE_TABLE* half : {&kPostResults1, &kPostResults2}) {
            if (const auto bits = data.Read<uint32_t>())
                half->Display(*bits);
        }
    }
    if (format == ManagementType || format == ManagementTypeAndCounter) {
        if (const auto type = data.Read<uint32_t>())
            DisplaySystemManagementType(*type);
    }
    if (format == Counter || format == HandleAndCounter || format == ManagementTypeAndCounter) {
        if (const auto counter = data.Read<uint32_t>())
            Print(Msg::SmbiosEventCounter, *counter);
    }
}

void DisplaySelRecord(const EVENT_RECORD& it, ByteReader data)
{
    constexpr uint8_t kFirstYear = 0x80;
    constexpr uint8_t kLastYear = 0x99;
    kEventLogType.Display(it.Type);
    Print(Msg::SmbiosRecordLengthTitle);
    Print(Msg::SmbiosRecordLength, uint8_t{it.Length});
    Print(it.WasRead ? Msg::SmbiosRecordWasRead : Msg::SmbiosRecordNotRead);
    Print(Msg::SmbiosDateTime);
    if (it.Year > kLastYear) {
        Print(Msg::SmbiosBadEventYear);
        return;
    }
    Print(it.Year < kFirstYear ? u"20" : u"19");
    Print(Msg::SmbiosEventTime, it.Year, it.Month, it.Day, it.Hour, it.Minute, it.Second);
    if (const auto format = data.Read<uint8_t>())
        DisplaySelVariableData(*format, data);
}

} // namespace

void DisplaySelRecords(Bytes records)
{
    Print(Msg::SmbiosEventRecordsTitle);
    for (ByteReader log(records); !CommandWasBroken();) {
        const auto record = log.Read<EVENT_RECORD>();
        if (!record || record->Type == kEndOfLog || record->Length < sizeof(*record))
            return;
        const std::optional<Bytes> data = log.ReadBytes(record->Length - sizeof(*record));
        if (!data)
            return;
        DisplaySelRecord(*record, ByteReader(*data));
    }
}

void DisplayEventLog(const SMBIOS_STRUCTURE& structure)
{
    const auto log = ReadAt<EVENT_LOG_STRUCTURE>(structure.Part(0));
    if (!log)
        return;
    if (log->AccessMethod != kMemoryMapped) {
        Print(Msg::SmbiosAccessMethodUnsupported, log->AccessMethod);
        return;
    }
    const Bytes area =
        BytesAt(PointerTo(uint64_t{log->Address} + log->HeaderOffset), log->AreaLength);
    DisplaySelLogHeader(log->HeaderFormat, area);
    DisplaySelRecords(log->DataOffset < log->HeaderOffset
                          ? Bytes()
                          : TailOf(area, log->DataOffset - log->HeaderOffset));
}

} // namespace shell::debug1
