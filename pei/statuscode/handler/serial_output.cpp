#include "pei/statuscode/handler/serial_output.h"

#include "base/byte_reader.h"
#include "base/format.h"
#include "base/serial.h"

namespace status_code {
namespace {

constexpr size_t kMaxLineSize = 256;

constexpr uint32_t kClassAndSeverity = 0xFF0000FF;
constexpr uint16_t kIllegalSoftwareState = 7;
constexpr uint32_t kAsciiString = 0;

// The file's name and the description follow.
struct ASSERT_DATA {
    EFI_STATUS_CODE_DATA Header;
    uint8_t BeforeLine[20];
    uint32_t LineNumber;
    uint8_t BeforeTexts[16];
};
static_assert(offsetof(ASSERT_DATA, LineNumber) == 40 && sizeof(ASSERT_DATA) == 60);

// The format follows.
struct DEBUG_DATA {
    EFI_STATUS_CODE_DATA Header;
    uint32_t ErrorLevel;
    uint64_t Arguments[12];
};
static_assert(sizeof(DEBUG_DATA) == 120);

struct STRING_DATA {
    EFI_STATUS_CODE_DATA Header;
    uint32_t StringType;
    const char* String;
};
static_assert(sizeof(STRING_DATA) == 32);

// What does not fit is cut off.
class Line {
public:
    void Add(AnyText format, const auto&... arguments)
    {
        length_ += NarrowFormat(Room(), format, arguments...);
    }
    void AddPacked(AnyText format, std::span<const uint64_t> slots)
    {
        length_ += NarrowFormatPacked(Room(), format, slots);
    }
    NarrowView View() const { return {text_, length_}; }

private:
    std::span<char> Room() { return std::span(text_).subspan(length_); }

    char text_[kMaxLineSize];
    size_t length_ = 0;
};

// These three say whether the data was theirs to describe.
bool DescribeAssert(Line& line, uint32_t type, uint32_t value, Bytes data)
{
    if ((type & kClassAndSeverity) != (EFI_ERROR_CODE | EFI_ERROR_UNRECOVERED) ||
        static_cast<uint16_t>(value) != kIllegalSoftwareState)
        return false;
    ByteReader reader(data);
    const auto fields = reader.Read<ASSERT_DATA>();
    const auto file = reader.ReadText<char>();
    const auto description = reader.ReadText<char>();
    if (!fields || !file || !description)
        return false;
    line.Add("\n\rPEI_ASSERT!: %a (%d): %a\n\r", *file, fields->LineNumber, *description);
    return true;
}

bool DescribeDebugMessage(Line& line, Bytes data)
{
    ByteReader reader(data);
    const auto fields = reader.Read<DEBUG_DATA>();
    const auto format = reader.ReadText<char>();
    if (!fields || !format || fields->Header.Type != gStatusCodeDataTypeDebugGuid)
        return false;
    line.AddPacked(*format, fields->Arguments);
    return true;
}

bool DescribeString(Line& line, Bytes data)
{
    const auto fields = ReadAt<STRING_DATA>(data);
    if (!fields || fields->Header.Type != gStatusCodeDataTypeStringGuid ||
        fields->StringType != kAsciiString)
        return false;
    line.Add("%a", fields->String);
    return true;
}

void Describe(Line& line, uint32_t type, uint32_t value, uint32_t instance,
              const EFI_GUID* callerId, const EFI_STATUS_CODE_DATA* header)
{
    const Bytes data = header ? BytesAt(header, header->HeaderSize + header->Size) : Bytes();
    if (DescribeAssert(line, type, value, data) || DescribeDebugMessage(line, data))
        return;

    const uint32_t codeClass = type & EFI_STATUS_CODE_TYPE_MASK;
    if (codeClass == EFI_ERROR_CODE) {
        line.Add("ERROR: C%08x:V%08x I%x", type, value, instance);
        if (callerId)
            line.Add(" %g", callerId);
        if (header)
            line.Add(" %x", header);
        line.Add("\n\r");
    } else if (codeClass == EFI_PROGRESS_CODE) {
        line.Add("PROGRESS CODE: V%08x I%x\n\r", value, instance);
    } else if (!DescribeString(line, data)) {
        line.Add("Undefined: C%08x:V%08x I%x\n\r", type, value, instance);
    }
}

} // namespace

EFI_STATUS SerialStatusCodeHandler(const EFI_PEI_SERVICES**, uint32_t type, uint32_t value,
                                   uint32_t instance, const EFI_GUID* callerId,
                                   const EFI_STATUS_CODE_DATA* data)
{
    Line line;
    Describe(line, type, value, instance, callerId, data);
    SerialPortWrite(line.View());
    return EFI_SUCCESS;
}

} // namespace status_code
