// The routines that rest on the firmware's tables.
#include <gtest/gtest.h>

#include "base/byte_reader.h"
#include "base/driver/component_name.h"
#include "base/dxe/compare.h"
#include "base/dxe/console.h"
#include "base/dxe/file.h"
#include "base/dxe/variable.h"
#include "base/record.h"
#include "base/status_code.h"
#include "tests/support/fake_firmware.h"

namespace {

// Inheriting the fake firmware lets a test overwrite its service tables and priority level
// directly. Each test gets a fresh fixture, so such changes do not carry over.
class Tables : public testing::Test, public FakeFirmware {};

TEST_F(Tables, AVariableIsTerminatedWhateverItsSize)
{
    RuntimeServices.GetVariable = [](const char16_t*, const EFI_GUID*, uint32_t*, size_t* size,
                                     void* data) {
        // The exchange reports the size of 3 and tests the caller's old size in one step, so a
        // first call with too little room learns the size and the next one gets the data.
        return std::exchange(*size, 3) < 3 ? EFI_BUFFER_TOO_SMALL
                                           : (memcpy(data, "abc", 3), EFI_SUCCESS);
    };
    const auto data = ReadGlobalVariableAlloc(u"Odd");
    EXPECT_EQ(data->Size(), 3U);
    // The bytes pair up as "ab" and "c" with a zero, giving two wide characters. The terminator
    // then needs two further zero bytes, although the reported size stays 3.
    EXPECT_EQ(WideLength(reinterpret_cast<char16_t*>(data->Data())), 2U);
    EXPECT_EQ(PlatformLanguage().View(), "abc");
    // A 2-byte read finds too little room and a 4-byte read comes back short; both must end in the
    // same status.
    EXPECT_EQ(ReadVariable<uint16_t>(u"Odd", gGlobalVariableGuid).Status(), EFI_BAD_BUFFER_SIZE);
    EXPECT_EQ(ReadVariable<uint32_t>(u"Odd", gGlobalVariableGuid).Status(), EFI_BAD_BUFFER_SIZE);
}

TEST_F(Tables, ALockRuleCarriesItsName)
{
    const auto rule = BuildVariableLockRule(
        {.Name = u"PlatformRecovery0000", .LockType = VARIABLE_LOCK_TYPE::Now});
    const auto header = *ReadAt<VARIABLE_LOCK_RULE>(*rule);
    // The name takes 21 characters with its terminator, or 42 bytes, after a header of 44.
    EXPECT_EQ(header.Size, 86);
    // The caller gave no maximum, so the rule must set no limit instead of zero.
    EXPECT_EQ(header.MaxSize, UINT32_MAX);
    EXPECT_TRUE(IsAllZeroBytes(header.Reserved));
    EXPECT_TRUE(ByteReader(rule->Span().subspan(header.NameOffset)).ReadText<char16_t>() ==
                u"PlatformRecovery0000");
    EXPECT_EQ(BuildVariableLockRule({.LockType = VARIABLE_LOCK_TYPE(3)}).Status(),
              EFI_INVALID_PARAMETER);
}

TEST_F(Tables, FilePathsAreBuiltAndBadOnesRefused)
{
    // One file path node of 8 bytes, made of a 4-byte header, the letter and its terminator, is
    // followed by the 4-byte end node.
    const uint8_t expected[] = {4, 4, 8, 0, 'a', 0, 0, 0, 0x7F, 0xFF, 4, 0};
    EXPECT_TRUE(BytesEqual(DpBytes(DpForFileName(nullptr, u"a").get()), expected));
    // With its terminator the name takes 65532 bytes, and the header makes that 65536, one more
    // than the 16-bit node length can hold.
    EXPECT_FALSE(DpForFileName(nullptr, std::u16string(32765, u'a').c_str()));
    // Eleven bytes cut the end node short.
    EXPECT_FALSE(DpFromBytes(Bytes(expected).first(11)));

    // A node of length 0 would keep a walk over the path on the same spot for ever.
    const uint8_t stuck[] = {4, 4, 0, 0};
    // The length of 6 covers the letter but no terminator, so reading the name would run on into
    // the end node.
    const uint8_t unterminated[] = {4, 4, 6, 0, 'a', 0, 0x7F, 0xFF, 4, 0};
    for (const uint8_t* path : {stuck, unterminated})
        EXPECT_EQ(OpenFileByDp(reinterpret_cast<DpView>(path)).Status(), EFI_INVALID_PARAMETER);
}

TEST_F(Tables, NamesCompareWithoutACollation)
{
    EXPECT_EQ(CompareWideNoCase(u"fs0", u"FS0"), 0);
    // By raw code "a" comes after "B", so the order too must ignore case.
    EXPECT_LT(CompareWideNoCase(u"a", u"B"), 0);
}

TEST_F(Tables, EachVersionOfComponentNameHasItsOwnCodes)
{
    // Static, because the callback below captures nothing.
    static LanguageStringTable controller;
    const ComponentNames names(u"Driver", [](EFI_HANDLE, EFI_HANDLE) -> Result<LanguageStrings> {
        return controller.Entries();
    });
    auto* first = const_cast<EFI_COMPONENT_NAME_PROTOCOL*>(names.First());
    auto* second = const_cast<EFI_COMPONENT_NAME_PROTOCOL*>(names.Second());
    const char16_t* name = nullptr;
    // The first protocol takes three-letter codes such as "eng", the second takes codes such as
    // "en".
    EXPECT_EQ(first->GetDriverName(first, "en", &name), EFI_UNSUPPORTED);
    EXPECT_EQ(second->GetDriverName(second, "fr", &name), EFI_UNSUPPORTED);
    EXPECT_EQ(first->GetDriverName(first, "eng", &name), EFI_SUCCESS);
    EXPECT_TRUE(WideView(name) == u"Driver");

    ASSERT_EQ(controller.SetEnglish(u"Old"), EFI_SUCCESS);
    SweepAllocations([&] {
        // A rename that fails must leave the old name readable, so the outcome decides which name
        // is expected.
        const bool renamed = !IsError(controller.SetEnglish(u"New"));
        ASSERT_EQ(second->GetControllerName(second, this, nullptr, "en", &name), EFI_SUCCESS);
        EXPECT_TRUE(WideView(name) == (renamed ? u"New" : u"Old"));
    });
    EXPECT_EQ(controller.AddLanguageString("en", "en", u"Again", LANGUAGE_CODES::Rfc4646),
              EFI_ALREADY_STARTED);
}

TEST_F(Tables, LargeStatusCodesNeedPoolAndSoALowPriority)
{
    static EFI_STATUS_CODE_PROTOCOL reporter = {
        [](uint32_t, uint32_t value, uint32_t, const EFI_GUID*, const EFI_STATUS_CODE_DATA* data) {
            // The tests pass the data size as the value too, so the reporter can tell whether the
            // size arrived intact.
            return data->Size == value ? EFI_SUCCESS : EFI_DEVICE_ERROR;
        }};
    BootServices.LocateProtocol = [](const EFI_GUID*, void*, void** found) {
        return *found = &reporter, EFI_SUCCESS;
    };
    const auto report = [](uint32_t size) {
        return ReportStatusWithData(EFI_ERROR_CODE, size, {.Data = std::vector<uint8_t>(size)});
    };
    EXPECT_EQ(report(513), EFI_SUCCESS);
    // Pool cannot be used at this level. 512 bytes still get through without it, while 513 need it
    // and fail.
    Tpl = TPL_HIGH_LEVEL;
    EXPECT_EQ(report(512), EFI_SUCCESS);
    EXPECT_EQ(report(513), EFI_OUT_OF_RESOURCES);
    EXPECT_EQ(ReportStatus(4, 0), EFI_UNSUPPORTED);
}

TEST_F(Tables, APopupIsCentredAndCutToTheScreen)
{
    static std::vector<std::u16string> screen(7, std::u16string(12, u'.'));
    static SIMPLE_TEXT_OUTPUT_MODE mode;
    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL console = {
        .OutputString =
            [](auto*, const char16_t* text) {
                // The text overwrites as many cells as it is long and the cursor stays put, so the
                // box must place the cursor before each piece.
                return screen.at(mode.CursorRow).replace(mode.CursorColumn, WideLength(text), text),
                       EFI_SUCCESS;
            },
        .QueryMode = [](auto*, size_t, size_t* columns,
                        size_t* rows) { return *columns = 12, *rows = 5, EFI_SUCCESS; },
        .SetAttribute = Unsupported,
        .SetCursorPosition =
            [](auto*, size_t column, size_t row) {
                return mode.CursorColumn = column, mode.CursorRow = row, EFI_SUCCESS;
            },
        .EnableCursor = Unsupported,
        .Mode = &mode,
    };
    SystemTable.ConOut = &console;
    // The borders leave 10 of the 12 columns, so the long line keeps 7 characters and gains "...".
    // Of the three lines only two fit between the borders on a screen of five rows.
    DrawPopupBox(0, {u"Hi", u"Much too long a line", u"No room"});
    screen.resize(5);
    EXPECT_TRUE(screen ==
                (std::vector<std::u16string>{u"┌──────────┐", u"│    Hi    │", u"│Much to...│",
                                             u"└──────────┘", u"............"}));
}

} // namespace
