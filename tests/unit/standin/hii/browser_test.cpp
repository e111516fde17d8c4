#include <gmock/gmock.h>

#include "base/dxe/console.h"
#include "base/dxe/variable.h"
#include "base/hii/packages.h"
#include "base/hii/row_texts.h"
#include "tests/support/forms/form_user.h"
#include "tests/unit/standin/hii/hii_test.h"
#include "uefi/protocol/form_browser.h"

using namespace sample;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

class Browser : public HiiTest {
protected:
    FormUser Open(EFI_FORM_ID form = 0)
    {
        return FormUser([this, form] { outcome = driver.Show(form); });
    }

    Result<EFI_BROWSER_ACTION_REQUEST> outcome = EFI_NOT_STARTED;
};

TEST_F(Browser, ShowsNoFormThatTheListLacksAndHoldsNoAnswersOutsideAForm)
{
    EFI_FORM_BROWSER2_PROTOCOL* browser = LocateProtocolOrNull<EFI_FORM_BROWSER2_PROTOCOL>();
    const EFI_HII_HANDLE handle = driver.HiiHandle();
    std::vector<EFI_STATUS> statuses;
    const FormUser user([&] {
        for (const auto& [formSet, form] :
             {std::pair(&gIfrExtensionGuid, EFI_FORM_ID{0}), {&gFormSetGuid, 0x7777}})
            statuses.push_back(
                browser->SendForm(browser, &handle, 1, formSet, form, nullptr, nullptr));
    });
    EXPECT_TRUE(user.IsDone());
    EXPECT_THAT(statuses, ElementsAre(EFI_NOT_FOUND, EFI_NOT_FOUND));

    size_t size = 0;
    EXPECT_EQ(browser->BrowserCallback(browser, &size, nullptr, true, nullptr, nullptr),
              EFI_NOT_READY);
}

TEST_F(Browser, EditsEveryKindOfQuestionAndSavesOnRequest)
{
    ASSERT_EQ(driver.OfferOrder(), EFI_SUCCESS);
    FormUser user = Open();
    EXPECT_EQ(user.Console().Row(2), "   ACME" + std::string(62, ' ') + "2.40 GHz");
    EXPECT_FALSE(user.Sees("Mode"));
    user.Enter("Enabled");
    user.Press(SCAN_DOWN);
    user.Press(SCAN_DOWN);
    EXPECT_EQ(user.Highlighted(), "Name []"); // past the gray Port
    user.Pick("Mode", "Manual");
    user.Fill("Port", "3260");
    user.Fill("Name", "12345678 and more");
    user.Enter("Serial number");
    EXPECT_EQ(user.Highlighted(), "Serial number K7");
    user.Enter("More");
    user.Enter("Order");
    user.Type("--\r");
    EXPECT_EQ(driver.Stored.Enabled, 0);

    user.Press(SCAN_F10);
    EXPECT_EQ(driver.Stored.Mode, kManual);
    EXPECT_EQ(driver.Stored.Port, 3260);
    EXPECT_EQ(WideView(driver.Stored.Name, 8), u"12345678");
    EXPECT_THAT(driver.Stored.Order, ElementsAre(2, 3, 1, 0));
    user.Press(SCAN_ESC);
    EXPECT_EQ(user.Highlighted(), "More");
    user.Press(SCAN_ESC);
    ASSERT_TRUE(user.IsDone());
    EXPECT_EQ(*outcome, EFI_BROWSER_ACTION_REQUEST_NONE);
}

TEST_F(Browser, TakesNoAnswerOutsideItsLimits)
{
    FormUser user = Open();
    const std::pair<const char*, const char*> cases[] = {
        {"Size", "0"}, {"Size", ""}, {"Size", "1g"}, {"Size", "10000000000000000"}, {"Name", "x"}};
    for (const auto& [row, typed] : cases) {
        user.Select(row);
        const std::string before = user.Highlighted();
        user.Fill(row, typed);
        EXPECT_TRUE(user.Sees("Cancel")) << typed;
        user.Press(SCAN_ESC);
        EXPECT_EQ(user.Highlighted(), before);
    }
    user.Fill("Size", "ffffffffffffffff");
    EXPECT_EQ(user.Highlighted(), "Size [FFFFFFFFFFFFFFFF]");
}

TEST_F(Browser, CallsTheDriverInOrder)
{
    std::vector<std::string> calls;
    driver.WhenAsked = [&](const FORM_EVENT& event) {
        const char* names[] = {"changing", "changed", "retrieve", "open", "close"};
        if (event.Question >= Question::Size)
            calls.push_back(names[event.Action] + std::to_string(event.Question));
        if (event.Action == EFI_BROWSER_ACTION_RETRIEVE)
            event.Value.u64 = 0x1000;
        return event.Question == Question::Act ? driver.OfferOrder() : EFI_SUCCESS;
    };
    FormUser user = Open();
    EXPECT_THAT(std::exchange(calls, {}),
                ElementsAre("open7", "open8", "open9", "open10", "retrieve7"));
    EXPECT_TRUE(user.Sees("[1000]"));

    user.Fill("Size", "20");
    user.Enter("Enabled");
    user.Enter("Act"); // which updates the package
    EXPECT_TRUE(user.Sees("[20]") && user.Sees("[X]"));
    user.Enter("More");
    EXPECT_THAT(calls, ElementsAre("changing7", "changed7", "changing9", "changed9", "changing8",
                                   "close7", "close8", "close9", "close10", "open14"));
}

TEST_F(Browser, ARefusalKeepsTheOldAnswerOrTheForm)
{
    FormUser user = Open();
    for (const auto action : {EFI_BROWSER_ACTION_CHANGED, EFI_BROWSER_ACTION_CHANGING}) {
        driver.WhenAsked = [=](const FORM_EVENT& event) {
            if (event.Action != action)
                return EFI_UNSUPPORTED;
            DrawPopupBox(0, {u"Not so!"});
            return EFI_INVALID_PARAMETER;
        };
        user.Fill("Name", "abc");
        EXPECT_EQ(user.Highlighted(), "Name []");
        EXPECT_FALSE(user.Sees("Not so!") || user.Sees("Unsaved"));
    }
    user.Enter("More");
    EXPECT_EQ(user.Title(), "Sample");
    EXPECT_TRUE(user.Sees("Not accepted: Invalid Parameter"));
}

TEST_F(Browser, ASecretReachesOnlyTheDriver)
{
    std::u16string received;
    driver.WhenAsked = [&](const FORM_EVENT& event) {
        if (event.Action == EFI_BROWSER_ACTION_CHANGED)
            received = FetchHiiString({driver.HiiHandle(), event.Value.string}).View();
        return EFI_SUCCESS;
    };
    FormUser user = Open();
    user.Enter("Secret");
    user.Type("hunter2");
    EXPECT_TRUE(user.Sees("******* ") && !user.Sees("hunter"));
    user.Type("\r");
    EXPECT_EQ(received, u"hunter2");
    EXPECT_EQ(user.Highlighted(), "Secret [********]");

    const PoolArray<uint8_t> exported = *ExportPackageList(driver.HiiHandle());
    const Bytes secret = BytesOf(received);
    EXPECT_EQ(std::search(exported.begin(), exported.end(), secret.begin(), secret.end()),
              exported.end());
}

TEST_F(Browser, EscAsksAboutEditsAndDiscardsOnlyThoseOfItsForm)
{
    FormUser user = Open();
    user.Enter("Enabled");
    user.Enter("More");
    user.Enter("Fast");
    user.Press(SCAN_ESC);
    user.Enter("Discard");
    user.Press(SCAN_ESC);
    user.Press(SCAN_ESC); // which only closes the question
    EXPECT_EQ(user.Title(), "Sample");
    user.Press(SCAN_ESC);
    user.Enter("Save");
    ASSERT_TRUE(user.IsDone());
    EXPECT_TRUE(driver.Stored.Enabled && !driver.Stored.Fast);
    EXPECT_EQ(*outcome, EFI_BROWSER_ACTION_REQUEST_NONE);
}

TEST_F(Browser, ObeysTheDriversRequests)
{
    const struct {
        EFI_BROWSER_ACTION_REQUEST Request;
        bool Saves;
        const char* Title;
    } cases[] = {
        {EFI_BROWSER_ACTION_REQUEST_EXIT, false, ""},
        {EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD_EXIT, false, "Sample"},
        {EFI_BROWSER_ACTION_REQUEST_FORM_SUBMIT_EXIT, true, "Sample"},
        {EFI_BROWSER_ACTION_REQUEST_FORM_APPLY, true, "More"},
        {EFI_BROWSER_ACTION_REQUEST_SUBMIT, true, ""},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.Request);
        driver.Stored.Fast = false;
        driver.RequestOn(Question::Done, expected.Request);
        FormUser user = Open();
        user.Enter("More");
        user.Enter("Fast");
        user.Enter("Done");
        EXPECT_EQ(user.Title(), expected.Title);
        EXPECT_FALSE(user.Sees("Unsaved"));
        EXPECT_EQ(driver.Stored.Fast, expected.Saves);
        EXPECT_EQ(LocateProtocolOrNull<FORM_BROWSER_EXTENSION_PROTOCOL>()->QueryResetRequired(),
                  expected.Saves);
    }
    EXPECT_EQ(*outcome, EFI_BROWSER_ACTION_REQUEST_RESET);
}

TEST_F(Browser, ShowsWhatASaveMadeOfTheAnswersUnlessItRefusedThem)
{
    FormUser user = Open();
    for (const EFI_STATUS status : {EFI_SUCCESS, EFI_DEVICE_ERROR, EFI_INVALID_PARAMETER}) {
        driver.WhenSaving = [=](ANSWERS& answers, WideView) {
            answers.Enabled = false;
            return status;
        };
        user.Enter("Enabled");
        user.Press(SCAN_F10);
        EXPECT_EQ(user.Sees("could not be saved"), IsError(status));
        if (IsError(status))
            user.Type("\r");
        EXPECT_EQ(user.Highlighted(),
                  status == EFI_INVALID_PARAMETER ? "Enabled [X]" : "Enabled [ ]");
    }
}

TEST_F(Browser, ANestedFormHasItsOwnAnswersAndItsExitEndsOnlyItself)
{
    std::vector<uint8_t> enabledSeen;
    driver.WhenAsked = [&](const FORM_EVENT& event) {
        if (event.Action != EFI_BROWSER_ACTION_CHANGED)
            return EFI_UNSUPPORTED;
        if (event.Question == Question::Act)
            TRY(driver.Show(Form::More));
        else
            event.Request = EFI_BROWSER_ACTION_REQUEST_EXIT;
        ANSWERS answers = {};
        TRY(driver.FetchAnswers(answers));
        enabledSeen.push_back(answers.Enabled);
        WideFormat(answers.Name, u"depth %u", enabledSeen.size());
        return driver.PushAnswers(answers);
    };
    FormUser user = Open();
    user.Enter("Enabled");
    user.Enter("Act");
    user.Enter("Done");
    EXPECT_THAT(enabledSeen, ElementsAre(0, 1));
    EXPECT_EQ(user.Highlighted(), "Act");
    EXPECT_TRUE(user.Sees("[depth 2]"));
}

TEST_F(Browser, AGotoPicksAmongEqualFormSetsByPathAndSurvivesTheirRemoval)
{
    ScriptedDriver twin;
    twin.Stored.Serial[0] = u'T';
    ASSERT_EQ(twin.Publish({.VendorGuid = gIfrExtensionGuid}), EFI_SUCCESS);
    twin.WhenAsked = [&](const FORM_EVENT& event) {
        return event.Action == EFI_BROWSER_ACTION_CHANGING ? twin.Withdraw() : EFI_SUCCESS;
    };
    const EFI_STRING_ID path = StoreHiiString({driver.HiiHandle(), kNewString},
                                              DriverPathTextOfPackageList(twin.HiiHandle()).CStr());
    IFR_OPCODE_BUFFER rows;
    AppendIfrGotoExtended(rows, {.Prompt = Msg::Network},
                          {.FormSet = &gFormSetGuid, .DevicePath = path});
    ASSERT_EQ(driver.Rewrite(Section::Rows, rows), EFI_SUCCESS);

    FormUser user = Open(Form::More);
    user.Enter("Network");
    EXPECT_TRUE(user.Sees("T7"));
    user.Enter("Act");
    EXPECT_TRUE(user.Sees("could not be shown: Not Found"));
    user.Type("\r");
    EXPECT_EQ(user.Highlighted(), "Network");
}

TEST_F(Browser, ScrollsThroughALongListAndSendsOnlyWhatChanged)
{
    RowTexts texts;
    texts.Begin(driver.HiiHandle());
    IFR_OPCODE_BUFFER rows;
    for (size_t row = 0; row < 300; row++)
        AppendIfrAction(rows,
                        {.Id = 0x8000 + row, .Prompt = *texts.Add(Format(u"File %u\x1b", row))});
    ASSERT_EQ(driver.Rewrite(Section::Rows, rows), EFI_SUCCESS);

    FormUser user = Open(Form::More);
    const size_t before = user.Console().CharactersWritten();
    user.Press(SCAN_DOWN);
    EXPECT_LE(user.Console().CharactersWritten() - before, 2 * FakeConsole::kColumns);
    user.Press(SCAN_PAGE_DOWN);
    EXPECT_EQ(user.Highlighted(), "File 16");
    user.Select("File 250");
    EXPECT_TRUE(user.Sees("▲") && user.Sees("▼"));
    user.Press(SCAN_END);
    EXPECT_TRUE(user.Sees("File 299") && !user.Sees("▼"));
}

TEST_F(Browser, WithoutMemoryAnAnswerIsSavedWholeOrNotAtAll)
{
    firmware.SweepAllocations([&] {
        ScriptedDriver fresh;
        if (IsError(fresh.Publish({.VendorGuid = gIfrExtensionGuid})) ||
            IsError(fresh.OfferOrder()))
            return;
        fresh.RequestOn(Question::Name, EFI_BROWSER_ACTION_REQUEST_SUBMIT);
        FormUser user([&] { (void)fresh.Show(); });
        user.Press(SCAN_DOWN);
        user.Type("\rabc\r");
        const WideView saved = fresh.Stored.Name;
        EXPECT_TRUE(saved == u"abc" || (saved.empty() && firmware.AnAllocationFailed()));
        EXPECT_EQ(fresh.Stored.Port, 80);
    });
}

TEST_F(Browser, FollowsThePlatformsLanguage)
{
    const struct {
        const char* Language;
        const char* Title;
        const char* Keys;
        const char* Unsaved;
    } cases[] = {
        {"fr-FR", "Exemple", "F10 Enregistrer   Échap Retour", "Non enregistré"},
        {"de-DE", "Sample", "F10 Save   Esc Back", "Unsaved changes"},
    };
    for (const auto& expected : cases) {
        ASSERT_EQ(WriteVariable(u"PlatformLang", gGlobalVariableGuid, kNonVolatile,
                                BytesAt(expected.Language, NarrowSize(expected.Language))),
                  EFI_SUCCESS);
        FormUser user = Open();
        EXPECT_EQ(user.Title(), expected.Title);
        user.Enter("Enabled");
        EXPECT_TRUE(user.Sees(expected.Unsaved));
        EXPECT_THAT(user.Console().Row(FakeConsole::kRows - 1), HasSubstr(expected.Keys));
    }
}

} // namespace
