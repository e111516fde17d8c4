#include <gmock/gmock.h>

#include "base/dxe/device_path.h"
#include "base/hii/packages.h"
#include "base/hii/row_texts.h"
#include "tests/unit/standin/hii/hii_test.h"

using namespace sample;
using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

class HiiDatabaseTest : public HiiTest {
protected:
    std::vector<uint8_t> Exported() const
    {
        const PoolArray<uint8_t> list = *ExportPackageList(driver.HiiHandle());
        return {list.begin(), list.end()};
    }

    std::vector<uint8_t> PackageBody(uint8_t type) const
    {
        const std::vector<uint8_t> list = Exported();
        PackageReader reader(list);
        while (const auto package = reader.Next()) {
            if (package->Type == type)
                return {package->Body().begin(), package->Body().end()};
        }
        return {};
    }
};

TEST_F(HiiDatabaseTest, RunTimeTextsAndKeywordsKeepTheirIdsThroughAnUpdate)
{
    const EFI_HII_HANDLE handle = driver.HiiHandle();
    const EFI_STRING_ID id = StoreHiiString({handle, kNewString}, u"new");
    EXPECT_FALSE(FetchHiiStringInLanguage({handle, id}, "x-UEFI-ns"));
    EXPECT_EQ(StoreHiiString({handle, id}, u"keyword", "x-UEFI-ns"), id);
    ASSERT_EQ(driver.OfferOrder(), EFI_SUCCESS);

    EXPECT_EQ(FetchHiiString({handle, id}, "fr").View(), u"new");
    EXPECT_EQ(FetchHiiStringInLanguage({handle, id}, "x-UEFI-ns").View(), u"keyword");
    EXPECT_EQ(FetchHiiString(Msg::Title, "fr").View(), u"Exemple");
    EXPECT_EQ(StoreHiiString({handle, 999}, u"never made"), 0);
}

TEST_F(HiiDatabaseTest, RowsThatAreMadeAgainReuseTheirTexts)
{
    RowTexts texts;
    texts.Begin(driver.HiiHandle());
    const EFI_STRING_ID first = *texts.Add(WideString(u"one"));
    texts.Begin(driver.HiiHandle());
    EXPECT_EQ(*texts.Add(WideString(u"two")), first);
    EXPECT_NE(*texts.Add(WideString(u"three")), first);
    EXPECT_EQ(FetchHiiString({driver.HiiHandle(), first}).View(), u"two");
}

TEST_F(HiiDatabaseTest, FindsAListByItsGuidItsClassAndItsDriversPath)
{
    EXPECT_THAT(CollectHiiHandles(&gFormSetGuid).Span(), ElementsAre(driver.HiiHandle()));
    EXPECT_THAT(PackageBody(EFI_HII_PACKAGE_DEVICE_PATH),
                ElementsAreArray(DpBytes(DpOfHandle(driver.DriverHandle()))));

    const Array<uint8_t> opcodes = *CollectFormSetOpcodes(driver.HiiHandle());
    IFR_OPCODE formSet = *IfrReader(opcodes.Span()).Next();
    EXPECT_TRUE(FormSetOfClass(formSet, gHiiPlatformSetupFormSetGuid));
    EXPECT_FALSE(FormSetOfClass(formSet, gFormSetGuid));
    formSet.Encoded = formSet.Encoded.first(formSet.Encoded.size() - 1);
    EXPECT_FALSE(FormSetOfClass(formSet, gHiiPlatformSetupFormSetGuid));

    const EFI_HII_HANDLE handle = driver.HiiHandle();
    ASSERT_EQ(driver.Withdraw(), EFI_SUCCESS);
    EXPECT_EQ(ExportPackageList(handle).Status(), EFI_NOT_FOUND);
}

TEST_F(HiiDatabaseTest, ATruncatedUpdateChangesNothing)
{
    const std::vector<uint8_t> whole = Exported();
    for (size_t size = sizeof(EFI_HII_PACKAGE_LIST_HEADER); size < whole.size(); size += 7) {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + size);
        auto* header = OverlayAt<EFI_HII_PACKAGE_LIST_HEADER>(cut);
        header->PackageLength = size;
        EXPECT_EQ(HiiDatabase()->UpdatePackageList(HiiDatabase(), driver.HiiHandle(), header),
                  EFI_INVALID_PARAMETER);
    }
    EXPECT_EQ(Exported(), whole);
}

TEST_F(HiiDatabaseTest, ASectionIsReplacedUpToItsEndLabelAndOtherwiseAddedTo)
{
    const std::vector<uint8_t> empty = PackageBody(EFI_HII_PACKAGE_FORMS);
    IFR_OPCODE_BUFFER row;
    AppendIfrSubtitle(row, Msg::Title);
    for (int times = 0; times < 2; times++)
        ASSERT_EQ(driver.Rewrite({Form::More, Section::Rows.StartLabel}, row), EFI_SUCCESS);
    EXPECT_EQ(PackageBody(EFI_HII_PACKAGE_FORMS).size(), empty.size() + 2 * row.Data.Size());

    EXPECT_EQ(driver.Rewrite({Form::Main, Section::Rows.StartLabel}, row), EFI_NOT_FOUND);
    EXPECT_EQ(driver.Rewrite({Form::More, Section::Rows.StartLabel, 0x1234}, row), EFI_NOT_FOUND);
    ASSERT_EQ(driver.Rewrite(Section::Rows, {}), EFI_SUCCESS);
    EXPECT_EQ(PackageBody(EFI_HII_PACKAGE_FORMS), empty);
}

// Another firmware's browser must understand them, so the lengths are UEFI's and not our reader's.
TEST_F(HiiDatabaseTest, OpcodesHaveTheirStandardLengths)
{
    IFR_OPCODE_BUFFER rows;
    AppendIfrGoto(rows, {}, 1);
    AppendIfrGotoExtended(rows, {}, {.Question = 1});
    AppendIfrGotoExtended(rows, {}, {.FormSet = &gFormSetGuid});
    AppendIfrGotoExtended(rows, {}, {.DevicePath = 1});
    AppendIfrNumeric(rows, {}, {.Type = EFI_IFR_TYPE_NUM_SIZE_16});
    AppendIfrOneOfOption(rows, {.Type = EFI_IFR_TYPE_NUM_SIZE_32});
    AppendIfrOneOf(rows, {}, EFI_IFR_TYPE_NUM_SIZE_32, {});
    AppendIfrOrderedList(rows, {}, 1, {});
    AppendIfrString(rows, {}, {});
    AppendIfrCheckbox(rows, {});
    AppendIfrAction(rows, {});
    AppendIfrText(rows, {}, {});
    AppendIfrLabel(rows, 1);

    std::vector<size_t> lengths;
    IfrReader reader(rows.Data.Span());
    while (const auto opcode = reader.Next())
        lengths.push_back(opcode->Encoded.size());
    EXPECT_THAT(lengths, ElementsAre(15, 17, 33, 35, 20, 10, 26, 2, 15, 2, 16, 14, 15, 8, 21));
}

// Our reader would accept a layout that it shares with our writer, so these are UEFI's bytes.
TEST_F(HiiDatabaseTest, OpcodesHoldTheirFieldsWhereUefiPutsThem)
{
    const IFR_QUESTION question = {.Id = 0x1234,
                                   .Prompt = 2,
                                   .Help = 3,
                                   .Flags = EFI_IFR_FLAG_CALLBACK,
                                   .Store = 1,
                                   .Offset = 0x10};
    const std::vector<uint8_t> header = {2, 0, 3, 0, 0x34, 0x12, 1, 0, 0x10, 0, 0x04};
    auto opcode = [&](std::vector<uint8_t> head, std::vector<uint8_t> tail) {
        head.insert(head.end(), header.begin(), header.end());
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    auto bytesOf = [](auto append) {
        IFR_OPCODE_BUFFER rows;
        append(rows);
        return std::vector<uint8_t>(rows.Data.begin(), rows.Data.end());
    };

    EXPECT_EQ(bytesOf([&](auto& rows) {
                  AppendIfrNumeric(rows, question,
                                   {.Type = EFI_IFR_TYPE_NUM_SIZE_16,
                                    .Display = EFI_IFR_DISPLAY_UINT_HEX,
                                    .Minimum = 1,
                                    .Maximum = 0x300,
                                    .Step = 2});
              }),
              opcode({EFI_IFR_NUMERIC_OP, 20}, {0x21, 1, 0, 0, 3, 2, 0}));
    EXPECT_EQ(bytesOf([&](auto& rows) {
                  AppendIfrGotoExtended(rows, question, {.Form = 0x1002, .Question = 9});
              }),
              opcode({EFI_IFR_REF_OP, 17}, {2, 0x10, 9, 0}));
    EXPECT_EQ(bytesOf([&](auto& rows) {
                  AppendIfrString(rows, question, {.Minimum = 6, .Maximum = 75});
              }),
              opcode({EFI_IFR_STRING_OP, 16}, {6, 75, 0}));

    IFR_OPCODE_BUFFER options;
    AppendIfrOneOfOption(
        options,
        {.Text = 5, .Type = EFI_IFR_TYPE_NUM_SIZE_32, .Value = 0x11223344, .Default = true});
    const std::vector<uint8_t> option = {
        EFI_IFR_ONE_OF_OPTION_OP, 10, 5, 0, 0x10, 2, 0x44, 0x33, 0x22, 0x11};
    std::vector<uint8_t> oneOf =
        opcode({EFI_IFR_ONE_OF_OP, EFI_IFR_SCOPE | 26},
               {EFI_IFR_TYPE_NUM_SIZE_32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    oneOf.insert(oneOf.end(), option.begin(), option.end());
    oneOf.insert(oneOf.end(), {EFI_IFR_END_OP, 2});
    EXPECT_EQ(bytesOf([&](auto& rows) {
                  AppendIfrOneOf(rows, question, EFI_IFR_TYPE_NUM_SIZE_32, options);
              }),
              oneOf);
}

} // namespace
