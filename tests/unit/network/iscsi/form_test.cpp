/*
 * Configures iSCSI attempts the two ways a user can, through the setup pages and through
 * configuration keywords, and checks the records that end up in variables. FormUser plays the
 * keyboard and reads the screen while Show runs the browser; Set and Get go through the keyword
 * handler. Both ways lead to the same stored attempts, which the tests read back with ReadAttempt
 * and Order. Where it matters that a configuration works, Target.Reconnect makes the driver log in
 * to a scripted target with it.
 */
#include <gtest/gtest.h>

#include <set>

#include "base/hii/packages.h"
#include "network/iscsi/settings/attempt_store.h"
#include "network/iscsi/settings/conversions.h"
#include "tests/support/forms/form_user.h"
#include "tests/support/iscsi/scripted_target.h"
#include "uefi/protocol/config_keyword_handler.h"
#include "uefi/protocol/form_browser.h"

using namespace iscsi;

class IscsiForm : public testing::Test, public Firmware {
protected:
    static constexpr char kSecret[] = "twelve-chars";

    // Form 0 asks the browser for the first form. SendForm returns only when the browser is left,
    // so tests hand this function to a FormUser instead of calling it directly. The temporary list
    // of handles lives until then, as it belongs to the same expression.
    static void Show(EFI_FORM_ID form = 0)
    {
        auto* browser = LocateProtocolOrNull<EFI_FORM_BROWSER2_PROTOCOL>();
        browser->SendForm(browser, CollectHiiHandles(&gIscsiConfigGuid).Data(), 1, nullptr, form,
                          nullptr, nullptr);
    }

    // A message waits for a key, and until it gets one the keys of the next step would go to the
    // message instead of the page.
    static void Dismiss(FormUser& user, std::string_view message)
    {
        EXPECT_TRUE(user.Sees(message)) << message;
        user.Type(" ");
    }

    // A browser tells questions apart by their ids alone, so no two of a form set may share one.
    static bool QuestionIdsAreDistinct()
    {
        constexpr EFI_IFR_OP kQuestions[] = {
            EFI_IFR_ONE_OF_OP, EFI_IFR_CHECKBOX_OP, EFI_IFR_NUMERIC_OP, EFI_IFR_PASSWORD_OP,
            EFI_IFR_ACTION_OP, EFI_IFR_REF_OP,      EFI_IFR_STRING_OP,  EFI_IFR_ORDERED_LIST_OP};
        const PoolArray<uint8_t> list =
            *ExportPackageList(CollectHiiHandles(&gIscsiConfigGuid).Span().front());
        std::set<EFI_QUESTION_ID> ids;
        size_t questions = 0;
        PackageReader packages(list.Span());
        while (const std::optional<HII_PACKAGE> package = packages.Next()) {
            // A package of another type is read as an empty one, so its bytes are not taken for
            // opcodes.
            IfrReader reader(package->Type == EFI_HII_PACKAGE_FORMS ? package->Body() : Bytes());
            while (const std::optional<IFR_OPCODE> opcode = reader.Next()) {
                if (std::find(std::begin(kQuestions), std::end(kQuestions), opcode->Code) !=
                    std::end(kQuestions)) {
                    ids.insert(opcode->As<EFI_IFR_QUESTION_HEADER>()->QuestionId);
                    questions++;
                }
            }
        }
        // A repeated id counts as a question but adds nothing to the set: ids 1, 2, 2 give 3
        // questions and 2 ids. The check for an empty set keeps a package list without questions
        // from passing.
        return !ids.empty() && ids.size() == questions;
    }

    static Frame Order()
    {
        const AttemptOrder order = *ReadOrderVariable(kAttemptOrder);
        return {order.begin(), order.end()};
    }

    // A value is one number in hexadecimal, so its last byte comes first.
    EFI_STATUS Set(const char* keyword, Bytes value)
    {
        // The digits are appended to this 0, which keeps the value from being empty when there are
        // no bytes. The number 1 has the bytes 01 00 and is sent as VALUE=00001.
        WideString request = Format(u"NAMESPACE=x-UEFI-ns&KEYWORD=%a&VALUE=0", keyword);
        for (auto byte = value.rbegin(); byte != value.rend(); ++byte)
            AppendFormat(request, "%02x", *byte);
        SerialInput = {' '}; // for the message of a refusal
        return handler_->SetData(handler_, request.CStr(), &progress_, &error_);
    }
    EFI_STATUS Set(const char* keyword, WideView text) { return Set(keyword, BytesOf(text)); }
    EFI_STATUS Set(const char* keyword, uint16_t number) { return Set(keyword, BytesOf(number)); }

    std::string Get(const char* keyword)
    {
        char16_t* results = nullptr;
        EXPECT_EQ(handler_->GetData(handler_, u"NAMESPACE=x-UEFI-ns",
                                    Format(u"KEYWORD=%a", keyword).CStr(), &progress_, &error_,
                                    &results),
                  EFI_SUCCESS);
        // The handler allocates the response and the caller must free it, so the string takes it
        // over.
        const std::string response = Narrow(WideString::Adopt(results)).CStr();
        std::string digits = response.substr(response.find("VALUE=") + 6);
        digits = digits.substr(0, digits.find('&'));
        std::string text;
        // Text comes back as one number too, with its first character in the last four digits.
        // Reading groups from the end turns 00320031 into "12"; fewer than four remaining digits
        // are dropped.
        for (size_t end = digits.size(); end >= 4; end -= 4)
            text += static_cast<char>(std::stoi(digits.substr(end - 4, 4), nullptr, 16));
        return text.substr(0, text.find('\0'));
    }

    // Members are initialised in the order of their declaration, so the driver is loaded before
    // the scripted target is built.
    EFI_HANDLE Driver = Load("IscsiDriver");
    ScriptedTarget Target{*this};

private:
    EFI_CONFIG_KEYWORD_HANDLER_PROTOCOL* handler_ =
        LocateProtocolOrNull<EFI_CONFIG_KEYWORD_HANDLER_PROTOCOL>();
    const char16_t* progress_ = nullptr;
    KEYWORD_HANDLER_ERROR error_ = {};
};

TEST_F(IscsiForm, AnAttemptMadeOnThePagesLogsIn)
{
    Target.Reconnect();
    FormUser user([] { Show(); });
    user.Enter("Add an Attempt");
    Dismiss(user, "please configure iSCSI initiator name first");
    user.Fill("iSCSI Initiator Name", "eui.0123");
    Dismiss(user, "Invalid iSCSI Name!");
    user.Fill("iSCSI Initiator Name", "IQN.2026-01.test:guest");
    user.Enter("Add an Attempt");
    user.Enter("MAC 52:54:00:12:34:56");
    user.Pick("iSCSI Mode", "Enabled");
    user.Fill("ISID", "F07901");
    user.Fill("Initiator Subnet Mask", "255.0.255.0");
    Dismiss(user, "Invalid Subnet Mask!");
    user.Fill("Initiator Subnet Mask", "255.255.255.0");
    user.Fill("Initiator IP Address", "10.0.0.5");
    user.Fill("Gateway", "10.0.1.1");

    // Each row holds the message that a save must bring up, then the field to fill next and its
    // text. A save reports one problem at a time, so the rows follow the order of the checks. The
    // last message is about CHAP, and is cleared by picking None after the loop, not by the boot
    // LUN.
    const char* const complaints[][3] = {
        {"Local IP and Gateway are not in the same subnet.", "Gateway", "0.0.0.0"},
        {"Target IP is invalid!", "Target Address", "10.0.0.9"},
        {"iSCSI target name is NULL!", "Target Name", "iqn.2026-01.test:disk"},
        {"CHAP Name or CHAP Secret is invalid!", "Boot LUN", "4186-9"},
    };
    for (const auto& [complaint, row, answer] : complaints) {
        user.Enter("Save Changes");
        Dismiss(user, complaint);
        user.Fill(row, answer);
    }
    user.Pick("Authentication Type", "None");
    user.Enter("Save Changes");

    // The first half of the ISID comes from the MAC address 52:54:00 with the top two bits
    // cleared, which makes 0x52 into 0x12. The six digits typed fill the second half.
    EXPECT_EQ(ReadAttempt(1)->Isid, (ISID{0x12, 0x54, 0x00, 0xF0, 0x79, 0x01}));
    // Each group of the text is one 16-bit part of the LUN in hexadecimal: 4186 gives 0x41, 0x86
    // and 9 gives 0, 9.
    EXPECT_EQ(ReadAttempt(1)->BootLun, (LUN{0x41, 0x86, 0, 9}));
    ASSERT_TRUE(Target.Reconnect());
    EXPECT_EQ(Target.Connections[0].RemoteAddress, (EFI_IPv4_ADDRESS{10, 0, 0, 9}));
}

TEST_F(IscsiForm, EightAttemptsAreEditedOrderedAndDeleted)
{
    Target.Configure();
    auto* channel = Target.Reconnect();
    FormUser user([] { Show(); });
    for (int added = 2; added <= kMaxAttempts; added++) {
        // A save can lead back to the list of adapters, where the next attempt starts without the
        // entry of the main page.
        if (user.Title() != "MAC Selection")
            user.Enter("Add an Attempt");
        user.Enter("MAC");
        user.Enter("Save Changes");
    }
    // Checked while all eight attempts exist, when the pages hold the most questions.
    EXPECT_TRUE(QuestionIdsAreDistinct());
    user.Enter("MAC");
    Dismiss(user, "Can not create more attempts");
    user.Press(SCAN_ESC);

    user.Enter("Attempt 8");
    user.Pick("Internet Protocol", "IP6");
    user.Fill("Target Address", "fd77::1");
    user.Fill("CHAP Secret", kSecret);
    user.Enter("Save Changes");
    user.Enter("Attempt 8");
    user.Select("CHAP Secret");
    // The page shows an empty field although a secret is stored. Saving it untouched must keep the
    // secret instead of erasing it.
    EXPECT_EQ(user.Highlighted(), "CHAP Secret []");
    user.Enter("Save Changes");
    EXPECT_STREQ(ReadAttempt(8)->ChapSecret, kSecret);
    EXPECT_FALSE(ReadAttempt(8)->TargetIsUrl);

    // The first Enter opens the page, the second the list on it. The minus key then moves the
    // highlighted attempt 1 below attempt 2.
    user.Enter("Change Attempt Order");
    user.Enter("Change Attempt Order");
    user.Type("-\r");
    user.Enter("Commit Changes and Exit");
    EXPECT_EQ(Order(), (Frame{2, 1, 3, 4, 5, 6, 7, 8}));

    user.Enter("Delete Attempts");
    user.Enter("Attempt 1");
    user.Enter("Commit Changes and Exit");
    EXPECT_EQ(Order(), (Frame{2, 3, 4, 5, 6, 7, 8}));
    EXPECT_FALSE(ReadAttempt(1)->InUse);

    // The deleted attempt's session still knows its target.
    const uint8_t target[TARGET_MAX_BYTES] = {};
    EFI_DEVICE_PATH_PROTOCOL* node = nullptr;
    ASSERT_EQ(channel->BuildDevicePath(channel, target, 0, &node), EFI_SUCCESS);
    // The node holds the target's name with its NUL behind the fixed part. The name comes from the
    // session, since the attempt's record is no longer in use.
    EXPECT_EQ(DpOwner(node)->Length, sizeof(ISCSI_DEVICE_PATH) + sizeof("iqn.2026-01.test:disk"));
}

TEST_F(IscsiForm, KeywordsConfigureAndKeepSecrets)
{
    Target.Reconnect();
    EXPECT_EQ(Set("iSCSIAddAttempts", u"attempt:1"), EFI_NOT_FOUND);
    // The order matters: attempts can be added only after the settings above them, and a keyword
    // ending in :8 needs attempt 8 to exist. Ordering by attempt 3 alone moves it to the front and
    // leaves 8 behind it.
    const std::pair<const char*, WideView> texts[] = {
        {"iSCSIInitiatorName", u"iqn.2026-01.test:guest"},
        {"iSCSIMacAddr", u"52:54:00:12:34:56"},
        {"iSCSIAddAttempts", u"attempt:1 attempt:8 attempt:3"},
        {"iSCSIDeleteAttempts", u"attempt:1"},
        {"iSCSIAttemptOrder", u"attempt:3"},
        {"iSCSITargetName:8", u"iqn.2026-01.test:disk"},
        {"iSCSITargetIpAddress:8", u"10.0.0.9"},
        {"iSCSIChapUsername:8", u"guest"},
        {"iSCSIChapSecret:8", u"twelve-chars"},
    };
    for (const auto& [keyword, text] : texts)
        EXPECT_EQ(Set(keyword, text), EFI_SUCCESS) << keyword;
    EXPECT_EQ(Get("iSCSIDisplayAttemptList"), "Attempt:3 Attempt:8 ");
    EXPECT_EQ(Get("iSCSIChapUsername:8"), "guest");
    EXPECT_EQ(Get("iSCSIChapSecret:8"), "");

    // The refusals cover attempts that exist already, are out of range, are named twice or were
    // deleted, a reverse secret equal to the forward one, and malformed text. Values such as \x32
    // are numbers written as one character, here 50.
    const std::pair<const char*, WideView> refused[] = {
        {"iSCSIAddAttempts", u"attempt:3"},
        {"iSCSIAddAttempts", u"attempt:9"},
        {"iSCSIAddAttempts", u"attempt:2 attempt:2"},
        {"iSCSIDeleteAttempts", u"attempt:31"},
        {"iSCSIChapSecret:8", u""},
        {"iSCSIChapSecret:8", u"too short"},
        {"iSCSIReverseChapSecret:8", u"twelve-chars"},
        {"iSCSIISID:8", u"1234567"},
        {"iSCSILUN:8", u"1--2"},
        {"iSCSITargetName:8", u"iqn.under_score"},
        {"iSCSITargetName:1", u"iqn.not.added"},
        {"iSCSIConnectTimeout:8", u"\x32"},
        {"iSCSIBootEnable:8", u"\x03"},
        {"iSCSITargetInfoViaDHCP:8", u"\x01"},
    };
    const ISCSI_ATTEMPT_RECORD before = *ReadAttempt(8);
    for (const auto& [keyword, text] : refused)
        EXPECT_EQ(Set(keyword, text), EFI_INVALID_PARAMETER) << keyword;
    // Port 0 is accepted but changes nothing, as the comparison with the earlier copy shows.
    EXPECT_EQ(Set("iSCSITargetTcpPort:8", uint16_t{0}), EFI_SUCCESS);
    EXPECT_TRUE(BytesEqual(BytesOf(before), BytesOf(ReadAttempt(8)->Plain())));
    EXPECT_STREQ(before.ChapSecret, kSecret);

    EXPECT_EQ(Set("iSCSIAuthenticationMethod:8", uint16_t{0}), EFI_SUCCESS);
    EXPECT_EQ(Set("iSCSIBootEnable:8", uint16_t{1}), EFI_SUCCESS);
    EXPECT_TRUE(Target.Reconnect());
}

TEST_F(IscsiForm, MutualChapNeedsASecretForEachWay)
{
    static constexpr char kOther[] = "sixteen-letters!";
    Target.Configure([](ISCSI_ATTEMPT_RECORD& attempt) {
        attempt.AuthenticationType = kAuthenticationChap;
        attempt.ChapType = kChapMutual;
        StoreText(attempt.ChapName, "guest");
        StoreText(attempt.ChapSecret, kSecret);
        StoreText(attempt.ReverseChapName, "host");
        StoreText(attempt.ReverseChapSecret, kOther);
    });
    Target.Reconnect();
    // Each secret is offered the value that the other direction already has. Both must be refused,
    // or the target could answer a challenge with the initiator's own secret.
    EXPECT_EQ(Set("iSCSIReverseChapSecret:1", WideView(u"twelve-chars")), EFI_INVALID_PARAMETER);
    EXPECT_EQ(Set("iSCSIChapSecret:1", WideView(u"sixteen-letters!")), EFI_INVALID_PARAMETER);
    EXPECT_STREQ(ReadAttempt(1)->ChapSecret, kSecret);
    EXPECT_STREQ(ReadAttempt(1)->ReverseChapSecret, kOther);

    FormUser user([] { Show(); });
    user.Enter("Attempt 1");
    user.Fill("Reverse CHAP Secret", kSecret);
    user.Enter("Save Changes");
    Dismiss(user, "CHAP Secret and Reverse CHAP Secret must not be the same!");
    EXPECT_STREQ(ReadAttempt(1)->ReverseChapSecret, kOther);

    // The reverse secret takes the value that the forward one had until now. This is allowed
    // because the two are compared as they will be after the save, not with what is stored.
    user.Fill("Reverse CHAP Secret", "twelve-chars");
    user.Fill("CHAP Secret", "another-secret");
    user.Enter("Save Changes");
    EXPECT_STREQ(ReadAttempt(1)->ChapSecret, "another-secret");
    EXPECT_STREQ(ReadAttempt(1)->ReverseChapSecret, kSecret);
}

// A browser may open the attempt's page without passing through a goto, and so without an attempt.
TEST_F(IscsiForm, AnAttemptPageWithoutAnAttemptChangesNothing)
{
    Target.Configure();
    const auto slots = [] {
        std::vector<Frame> records;
        // Slot 0 is read as well, though attempts are numbered from 1, so a write under the index
        // of no attempt would show. A slot that cannot be read counts as empty.
        for (uint8_t index = 0; index <= kMaxAttempts; index++) {
            Result<AttemptCopy> record = ReadAttempt(index);
            const Bytes bytes = record ? BytesOf(record->Plain()) : Bytes();
            records.emplace_back(bytes.begin(), bytes.end());
        }
        return records;
    };
    const std::vector<Frame> before = slots();
    FormUser user([] { Show(3); });
    ASSERT_EQ(user.Title(), "Attempt Configuration");
    user.Pick("iSCSI Mode", "Enabled");
    user.Fill("ISID", "F07901");
    user.Enter("Save Changes");
    EXPECT_EQ(Order(), Frame{1});
    EXPECT_EQ(slots(), before);
}

// Wherever memory or the flash fails in a save, the attempt is the old one or the new one, and an
// attempt that kept its old value says so.
TEST_F(IscsiForm, ASaveThatFailsAnywhereKeepsTheAttempt)
{
    Target.Configure();
    Target.Reconnect();
    const auto save = [&](standin::board::Fault& fault, size_t count) {
        const uint8_t old = ReadAttempt(1)->TargetIp.v4.Addr[3];
        // The wanted byte differs from the stored one in every round: 1 becomes 7, then 7 and 8
        // alternate. Finding it stored therefore proves that this save went through.
        const uint8_t wanted = old == 7 ? 8 : 7;
        FormUser user([] { Show(); });
        user.Enter("Attempt 1");
        user.Fill("Target Address", "10.0.0." + std::to_string(wanted));
        user.Select("Save Changes");
        // The row is selected beforehand, so the fault can strike only during the save itself.
        const bool struck = Strikes(fault, count, [&] { user.Type("\r"); });

        const auto attempt = ReadAttempt(1);
        EXPECT_TRUE(attempt && Order() == Frame{1}) << count;
        // An unreadable attempt becomes 0, which is neither the old nor the wanted byte, and so
        // fails the check below.
        const uint8_t stored = attempt ? attempt->TargetIp.v4.Addr[3] : 0;
        EXPECT_TRUE(stored == wanted || (stored == old && user.Sees("Not accepted")))
            << count << user.Console().Text();
        return struck;
    };
    for (standin::board::Fault* fault : {&AllocationFault, &WriteFault}) {
        // The fault moves one allocation or write further in each round, until a save finishes
        // without meeting it.
        for (size_t count = 0; save(*fault, count);)
            count++;
    }
}
