/*
 * Calls the PEI status code handlers directly and checks what each leaves behind. The serial tests
 * gather port writes into text and compare it with the line expected for a type, value, caller and
 * data block, then cut each data block short at every length to see the plain line return. The
 * memory test boots a simulated PEI phase, creates the log and overfills it by one record.
 */
#include <gtest/gtest.h>

#include "base/hob.h"
#include "base/serial.h"
#include "pei/statuscode/handler/memory_log.h"
#include "pei/statuscode/handler/serial_output.h"
#include "tests/support/pei/pei_machine.h"

using namespace status_code;
using namespace std::literals;

namespace {

constexpr uint32_t kAssertType = 0x90000002;
constexpr uint32_t kAssertValue = 0x03030007;

class SerialOutput : public testing::Test, public standin::Hardware {
public:
    // Port and width are ignored, so a write to any port while a line is gathered adds a character
    // to it.
    void WritePort(uint16_t, size_t, uint32_t value) override { line_ += static_cast<char>(value); }

    std::string LineFor(uint32_t type, uint32_t value, const Blob& data = {},
                        const EFI_GUID* caller = nullptr)
    {
        line_.clear();
        SerialStatusCodeHandler(nullptr, type, value, 0x1A, caller,
                                reinterpret_cast<const EFI_STATUS_CODE_DATA*>(data.data()));
        return line_;
    }

private:
    std::string line_;
};

// A heap block of just its size, so that the sanitizer sees any read past it.
Blob Data(const EFI_GUID& type, const Blob& payload, size_t size = SIZE_MAX)
{
    // The header's size and the block shrink together: a 52-byte payload cut to 10 gives a header
    // that says 10 and a block of 30 bytes.
    size = std::min(size, payload.size());
    const Blob whole =
        Join({BlobOf(EFI_STATUS_CODE_DATA{20, static_cast<uint16_t>(size), type}), payload});
    return {whole.begin(), whole.begin() + static_cast<ptrdiff_t>(20 + size)};
}

TEST_F(SerialOutput, PlainLines)
{
    const EFI_GUID caller = NameOf(0xAB);
    const Blob data = Data(caller, {1, 2});
    char address[16];
    snprintf(address, sizeof(address), "%X", static_cast<uint32_t>(AddressOf(data.data())));

    EXPECT_EQ(LineFor(1, 0x03020002, data), "PROGRESS CODE: V03020002 I1A\r\n");
    EXPECT_EQ(LineFor(3, 5), "Undefined: C00000003:V00000005 I1A\r\n");
    EXPECT_EQ(LineFor(0x80000002, 0x03021001, data, &caller),
              "ERROR: C80000002:V03021001 I1A 000000AB-7E57-0000-0000-000000000000 "s + address +
                  "\r\n");
}

TEST_F(SerialOutput, DataIsShownOnlyWhenItIsWhole)
{
    const std::string longText(300, 'x');
    const uint64_t arguments[12] = {42, AddressOf("left")};
    // The filler puts each field at its offset: the assert's line number at 20 and its strings at
    // 40, the debug format at 100, behind 4 bytes and twelve 8-byte arguments.
    const struct {
        uint32_t Type;
        EFI_GUID DataType;
        Blob Payload;
        std::string Line;
    } cases[] = {
        {kAssertType,
         {},
         Join({Blob(20), BlobOf(77), Blob(16), BlobOf("a.c\0no room\0"sv)}),
         "\r\nPEI_ASSERT!: a.c (77): no room\r\n"},
        {3, gStatusCodeDataTypeDebugGuid, Join({Blob(4), BlobOf(arguments), BlobOf("%d %a")}),
         "42 left"},
        {3, gStatusCodeDataTypeStringGuid, Join({Blob(4), BlobOf(longText.c_str())}),
         longText.substr(0, 255)},
    };
    for (const auto& [type, dataType, payload, line] : cases) {
        EXPECT_EQ(LineFor(type, kAssertValue, Data(dataType, payload)), line);
        // One byte too few is enough for the plain line. A progress line would not match, as it
        // has a space before the V.
        for (size_t size = 0; size < payload.size(); size++)
            EXPECT_NE(
                LineFor(type, kAssertValue, Data(dataType, payload, size)).find(":V03030007 I1A"),
                std::string::npos);
    }
}

TEST(MemoryLog, TheOldestRecordIsOverwritten)
{
    PeiMachine machine;
    EXPECT_TRUE(machine.Boot(Volume({machine.MemoryPeim()}), [] {
        EXPECT_EQ(MemoryLogStatusCodeHandler(nullptr, 1, 0, 0, nullptr, nullptr), EFI_NOT_FOUND);
        ASSERT_EQ(CreateStatusCodeLog(1024), EFI_SUCCESS);
        for (uint32_t value = 1; value <= 86; value++)
            MemoryLogStatusCodeHandler(nullptr, 1, value, 7, nullptr, nullptr);

        const Bytes log = GuidHobData(FindFirstGuidHob(gStatusCodeLogGuid));
        // 1024 / 12 rounds down to 85 records of three words, so write 86 lands in the first slot,
        // in front of the record of value 2.
        const uint32_t expected[] = {1 << 16 | 1, 85, 1, 86, 7, 1, 2, 7};
        EXPECT_TRUE(BytesEqual(log.first(sizeof(expected)), BytesOf(expected)));
    }));
}

} // namespace
