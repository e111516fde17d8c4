// FrontPageApp as a whole, judged by the variables that it leaves.
#include "base/dxe/device_path.h"
#include "base/dxe/pcd.h"
#include "base/dxe/protocol.h"
#include "base/hii/config_strings.h"
#include "base/hii/package_list.h"
#include "base/scope.h"
#include "bootmanager/options/consoles.h"
#include "bootmanager/screens/leaving.h"
#include "bootmanager/screens/texts.h"
#include "tests/support/forms/form_user.h"
#include "tests/unit/bootmanager/options/options_test.h"
#include "uefi/protocol/hii_config_access.h"

namespace boot {
namespace {

constexpr char kMaintenance[] = "Boot Maintenance Manager";
constexpr char kCommit[] = "Commit Changes and Exit";
constexpr char kDiscard[] = "Discard Changes and Exit";
constexpr EFI_GUID gBmmFormSetGuid = "642237c7-35d4-472d-8365-12e0ccf27a22"_guid;
// The test's own list of the setup screens' texts, which the front page registers when it starts.
constexpr EFI_GUID gScreensTextsGuid = "5f0e7b2c-41d9-4c6a-8e13-9a27d4b60c15"_guid;

// How the vendor nodes of their paths begin.
constexpr char kMaintenanceVendor[] = "165A028F";
constexpr char kBootMenuVendor[] = "1DDDBE15";

// A screen's handle is known by the vendor node of its path.
EFI_HANDLE ScreenHandle(std::string_view vendor = kMaintenanceVendor)
{
    for (EFI_HANDLE handle : HandlesWith(gHiiConfigAccessProtocolGuid)) {
        const WideString path = DpToText(DpOfHandle(handle), false, false);
        if (std::string(path.begin(), path.end()).find(vendor) != std::string::npos)
            return handle;
    }
    ADD_FAILURE() << "No screen has " << vendor;
    return nullptr;
}

// Another browser may keep its copy of a store after a commit, where ours reads it again: this
// hands the browser back what it saved.
class KeptStoreCopy {
public:
    KeptStoreCopy() : access_(ProtocolOn<EFI_HII_CONFIG_ACCESS_PROTOCOL>(ScreenHandle()))
    {
        if (access_) {
            driver_ = *access_;
            access_->ExtractConfig = Extract;
            access_->RouteConfig = Route;
        }
    }
    ~KeptStoreCopy()
    {
        if (access_)
            *access_ = driver_;
    }

private:
    static EFI_STATUS Extract(EFI_HII_CONFIG_ACCESS_PROTOCOL* self, const char16_t* request,
                              const char16_t** progress, char16_t** results)
    {
        if (saved_.empty())
            return driver_.ExtractConfig(self, request, progress, results);
        *results = WideString(WideView(saved_)).Release();
        *progress = request + WideLength(request);
        saved_.clear();
        return EFI_SUCCESS;
    }
    static EFI_STATUS Route(EFI_HII_CONFIG_ACCESS_PROTOCOL* self, const char16_t* configuration,
                            const char16_t** progress)
    {
        saved_ = configuration;
        return driver_.RouteConfig(self, configuration, progress);
    }

    EFI_HII_CONFIG_ACCESS_PROTOCOL* access_ = nullptr;
    static inline EFI_HII_CONFIG_ACCESS_PROTOCOL driver_;
    static inline std::u16string saved_;
};

// The flash fails to give one variable, or has no room for a new value of it.
class VariableFault {
public:
    VariableFault(std::u16string unreadable, std::u16string unwritable)
    {
        read_ = std::exchange(gRuntimeServices->GetVariable, Read);
        write_ = std::exchange(gRuntimeServices->SetVariable, Write);
        unreadable_ = std::move(unreadable);
        unwritable_ = std::move(unwritable);
    }
    ~VariableFault()
    {
        gRuntimeServices->GetVariable = read_;
        gRuntimeServices->SetVariable = write_;
    }

private:
    static EFI_STATUS Read(const char16_t* name, const EFI_GUID* vendor, uint32_t* attributes,
                           size_t* size, void* data)
    {
        return name == unreadable_ ? EFI_DEVICE_ERROR : read_(name, vendor, attributes, size, data);
    }
    static EFI_STATUS Write(const char16_t* name, const EFI_GUID* vendor, uint32_t attributes,
                            size_t size, const void* data)
    {
        return name == unwritable_ && size != 0 ? EFI_OUT_OF_RESOURCES
                                                : write_(name, vendor, attributes, size, data);
    }

    static inline decltype(EFI_RUNTIME_SERVICES::GetVariable) read_;
    static inline decltype(EFI_RUNTIME_SERVICES::SetVariable) write_;
    static inline std::u16string unreadable_;
    static inline std::u16string unwritable_;
};

class SetupScreens : public OptionsTest {
protected:
    // One for each letter, described as "Option A".
    void AddOptions(std::u16string_view letters, LOAD_OPTION_KIND kind = OptionKindBoot,
                    uint32_t attributes = LOAD_OPTION_ACTIVE)
    {
        for (const char16_t letter : letters) {
            LOAD_OPTION_RECORD option =
                Option(std::u16string(u"Option ") + letter, Path(u"Pci(1,2)"));
            option.OptionKind = kind;
            option.Attributes = attributes;
            ASSERT_EQ(AddLoadOptionToOrder(option), EFI_SUCCESS);
        }
    }

    static std::string Letters(LOAD_OPTION_KIND kind = OptionKindBoot)
    {
        std::string letters;
        for (const LOAD_OPTION_RECORD& option : *ReadAllLoadOptions(kind))
            letters += static_cast<char>(option.Description.View().back());
        return letters;
    }

    // The application replaces any console of the system table that is not on its handle.
    void RunFrontPage()
    {
        EFI_HANDLE console = nullptr;
        InstallProtocols(console, {gSystemTable->ConIn, gSystemTable->ConOut});
        const ScopedValue input(gSystemTable->ConsoleInHandle, console);
        const ScopedValue output(gSystemTable->ConsoleOutHandle, console);
        EXPECT_TRUE(Start("FrontPageApp"));
        UninstallProtocols(console, {gSystemTable->ConIn, gSystemTable->ConOut});
    }

    // Starts the application if it is not running, and enters these rows.
    void Walk(std::initializer_list<std::string_view> rows)
    {
        if (!user_)
            user_.emplace([this] { RunFrontPage(); });
        for (const std::string_view row : rows)
            user_->Enter(row);
    }

    void BackTo(std::string_view title)
    {
        for (int tries = 0; tries < 3 && user_->Title() != title; tries++)
            user_->Press(SCAN_ESC);
        ASSERT_EQ(user_->Title(), title) << user_->Console().Text();
    }

    void SaveTimeout(std::string_view seconds)
    {
        BackTo(kMaintenance);
        user_->Fill("Auto Boot Time-out", seconds);
        user_->Press(SCAN_F10);
    }

    // The options that are left, and the one that boots next, stored and shown. AddOptions
    // numbered them from 0 in the order of their letters.
    void CommitTimeoutAndExpect(std::string_view letters, char next)
    {
        SaveTimeout("1");
        EXPECT_EQ(Letters(), letters);
        EXPECT_EQ(ReadBootNext().ValueOr(UINT16_MAX), next - 'A');
        user_->Select("Boot Next Value");
        EXPECT_NE(user_->Highlighted().find(std::string("Option ") + next), std::string::npos);
    }

    // On an order page.
    void MoveUp(std::string_view option, size_t places)
    {
        user_->Enter("Change the order");
        user_->Select(option);
        user_->Type(std::string(places, '+') + "\r");
    }

    void SweepCommit(bool deletes);

    std::optional<FormUser> user_;
};

TEST_F(SetupScreens, AdjacentOptionsAreDeletedOnceAndTakeBootNextWithThem)
{
    AddOptions(u"ABCDE");
    Store(u"BootNext", BytesOf(uint16_t{2}));
    Walk({kMaintenance, "Boot Options", "Delete Boot Option", "Option B", "Option C", kCommit});
    SaveTimeout("7");
    EXPECT_EQ(Letters(), "ADE");
    EXPECT_FALSE(ReadBootNext());

    EXPECT_EQ(PcdRead16(kPcdBootTimeout), 7);
    EXPECT_EQ(DeleteVariable(u"Timeout", gGlobalVariableGuid), EFI_SUCCESS);
    EXPECT_EQ(PcdRead16(kPcdBootTimeout), 0);
}

TEST_F(SetupScreens, WhatWasDiscardedIsNotWrittenByALaterCommit)
{
    AddOptions(u"ABC");
    Walk({kMaintenance, "Boot Options", "Delete Boot Option", "Option B"});
    user_->Press(SCAN_ESC);
    if (user_->Sees("Discard the changes"))
        Walk({"Discard the changes"});
    Walk({"Delete Boot Option", kCommit, "Delete Boot Option", "Option A", kDiscard});
    Walk({"Change Boot Order"});
    MoveUp("Option C", 2);
    Walk({kDiscard});
    SaveTimeout("1");
    EXPECT_EQ(Letters(), "ABC");
}

TEST_F(SetupScreens, BootNextStaysWithItsOptionWhenTheOthersMove)
{
    AddOptions(u"ABCD");
    Walk({kMaintenance, "Boot Options", "Change Boot Order"});
    MoveUp("Option D", 3);
    Walk({kCommit});
    BackTo(kMaintenance);
    user_->Pick("Boot Next Value", "Option B");
    user_->Press(SCAN_F10);
    EXPECT_EQ(ReadBootNext().ValueOr(0), 1);

    Walk({"Boot Options", "Delete Boot Option", "Option A", kCommit});
    CommitTimeoutAndExpect("DBC", 'B');
}

TEST_F(SetupScreens, ABrowserThatKeepsItsCopyAfterACommitDeletesAndBootsNoOtherOption)
{
    AddOptions(u"ABCDE");
    Walk({kMaintenance});
    const KeptStoreCopy browser;
    user_->Pick("Boot Next Value", "Option D");
    user_->Press(SCAN_F10);
    Walk({"Boot Options", "Delete Boot Option", "Option A", "Option B", kCommit});
    Walk({"Change Boot Order"});
    MoveUp("Option E", 1);
    Walk({kCommit});
    CommitTimeoutAndExpect("CED", 'D');
}

TEST_F(SetupScreens, AnAnswerThatNoPageOffersCommitsNothing)
{
    Walk({kMaintenance});
    const EFI_HANDLE handle = ScreenHandle();
    auto* access = ProtocolOn<EFI_HII_CONFIG_ACCESS_PROTOCOL>(handle);
    ASSERT_TRUE(access);
    const std::u16string timeout =
        std::u16string(BuildConfigHeader(&gBmmFormSetGuid, u"BmmData", handle).View()) +
        u"&OFFSET=0000&WIDTH=0002&VALUE=0007";
    std::u16string unterminated = u"&OFFSET=0a66&WIDTH=00c8&VALUE=";
    for (int character = 0; character < 100; character++)
        unterminated += u"0061";
    for (const std::u16string& bad :
         {std::u16string(u"&OFFSET=07ec&WIDTH=0001&VALUE=13"),
          std::u16string(u"&OFFSET=097c&WIDTH=0001&VALUE=09"), unterminated}) {
        const char16_t* progress = nullptr;
        EXPECT_EQ(access->RouteConfig(access, (timeout + bad).c_str(), &progress),
                  EFI_INVALID_PARAMETER);
    }
    EXPECT_EQ(ReadGlobalVariableAlloc(u"Timeout").Status(), EFI_NOT_FOUND);
}

TEST_F(SetupScreens, AFailedWriteIsReportedAndCanBeTriedAgain)
{
    AddOptions(u"AB");
    Walk({kMaintenance});
    user_->Pick("Boot Next Value", "Option B");
    WriteFault.After(0);
    user_->Press(SCAN_F10);
    EXPECT_TRUE(user_->Sees("could not be saved"));
    EXPECT_FALSE(ReadBootNext());

    user_->Type("\r");
    user_->Pick("Boot Next Value", "Option B");
    user_->Press(SCAN_F10);
    EXPECT_EQ(ReadBootNext().ValueOr(0), 1);
}

// Wherever memory or the flash fails in a commit, the options that stay are all there, and a
// change that was not made is reported.
void SetupScreens::SweepCommit(bool deletes)
{
    AddOptions(u"ABC");
    const uint16_t order[] = {0, 1, 2};
    const Result<PoolArray<uint8_t>> optionB = ReadGlobalVariableAlloc(u"Boot0001");
    const auto commit = [&](standin::board::Fault& fault, size_t count) {
        Walk({kMaintenance, "Boot Options"});
        if (deletes) {
            Walk({"Delete Boot Option", "Option B"});
        } else {
            Walk({"Change Boot Order"});
            MoveUp("Option C", 1);
        }
        user_->Select(kCommit);
        const bool struck = Strikes(fault, count, [&] { user_->Type("\r"); });

        const std::string letters = Letters();
        const bool reported = user_->Sees("could not") || user_->Sees("Not accepted");
        EXPECT_TRUE(letters == (deletes ? "AC" : "ACB") || (letters == "ABC" && reported))
            << count << " " << letters << "\n"
            << user_->Console().Text();
        user_.reset();
        if (letters == "AC")
            Store(u"Boot0001", *optionB);
        EXPECT_EQ(WriteOptionOrder(OptionKindBoot, order), EFI_SUCCESS);
        return struck;
    };
    commit(AllocationFault, SIZE_MAX);
    const size_t blocks = HeapBlocks.size();
    for (standin::board::Fault* fault : {&AllocationFault, &WriteFault}) {
        for (size_t count = 0; commit(*fault, count);)
            count++;
    }
    EXPECT_LE(HeapBlocks.size(), blocks);
}

TEST_F(SetupScreens, AnOrderCommitThatFailsAnywhereLosesNothingAndSaysSo)
{
    SweepCommit(false);
}

TEST_F(SetupScreens, ADeletionThatFailsAnywhereLosesNothingElseAndSaysSo)
{
    SweepCommit(true);
}

TEST_F(SetupScreens, DriverOptionsAreReorderedAndDeletedApartFromBootOptions)
{
    AddOptions(u"AB");
    AddOptions(u"XYZ", OptionKindDriver);
    Walk({kMaintenance, "Driver Options", "Change Driver Order"});
    MoveUp("Option Z", 2);
    Walk({kCommit, "Delete Driver Option", "Option X", kCommit});
    EXPECT_EQ(Letters(OptionKindDriver), "ZY");
    EXPECT_EQ(Letters(), "AB");
}

TEST_F(SetupScreens, InactiveOptionsShowOnlyInTheBootManagerAndHiddenOnesNowhere)
{
    AddOptions(u"A");
    AddOptions(u"H", OptionKindBoot, LOAD_OPTION_ACTIVE | LOAD_OPTION_HIDDEN);
    AddOptions(u"I", OptionKindBoot, 0);
    AddOptions(u"B");
    Walk({"Boot Manager"});
    EXPECT_TRUE(user_->Sees("Option I") && !user_->Sees("Option H"));
    user_->Press(SCAN_ESC);

    Walk({kMaintenance, "Boot Options", "Change Boot Order"});
    EXPECT_FALSE(user_->Sees("Option I") || user_->Sees("Option H"));
    MoveUp("Option B", 1);
    Walk({kCommit});
    EXPECT_EQ(Letters(), "BAHI");
}

// Another browser might not show the form at all.
TEST_F(SetupScreens, TheBootManagerOpensEvenWhenItsListCannotBeBuilt)
{
    AddOptions(u"A");
    Walk({"Boot Manager"});
    auto* access = ProtocolOn<EFI_HII_CONFIG_ACCESS_PROTOCOL>(ScreenHandle(kBootMenuVendor));
    ASSERT_TRUE(access);
    EFI_IFR_TYPE_VALUE value = {};
    EFI_BROWSER_ACTION_REQUEST request = EFI_BROWSER_ACTION_REQUEST_NONE;
    constexpr EFI_QUESTION_ID kOpened = 0x1212;
    Sweep(AllocationFault, [&] {
        EXPECT_EQ(access->Callback(access, EFI_BROWSER_ACTION_FORM_OPEN, kOpened,
                                   EFI_IFR_TYPE_UNDEFINED, &value, &request),
                  EFI_SUCCESS);
    });
}

TEST_F(SetupScreens, LegacyOptionsOfAnyTypeAreGrouped)
{
    for (const auto& [name, path] : {std::pair{u"A", u"BBS(0xFF,x,0)"},
                                     {u"B", u"Pci(1,2)"},
                                     {u"C", u"BBS(USB,x,0)"},
                                     {u"D", u"BBS(0xFF,x,0)"}}) {
        LOAD_OPTION_RECORD option = Option(name, Path(path));
        ASSERT_EQ(AddLoadOptionToOrder(option), EFI_SUCCESS);
    }
    Walk({"Boot Manager"});
    EXPECT_EQ(Letters(), "ADBC");
    EXPECT_TRUE(user_->Sees("Legacy Unknown Device") && user_->Sees("Legacy USB"));
}

TEST_F(SetupScreens, ASerialPortsSettingsReachTheConsoleVariablesOnlyWhenCommitted)
{
    const auto output = [] {
        const PathList paths = *ReadConsoleVariable(CONSOLE_KIND::ConOut);
        return paths.Size() == 1 ? Text(DpToText(paths[0].get(), false, true)) : "";
    };
    Walk({kMaintenance, "Console Options", "Output Devices", "Acpi", kDiscard});
    Walk({"Serial Ports", "Acpi"});
    user_->Pick("Set COM Parity", "Odd");
    Walk({kDiscard, "Acpi"});
    user_->Pick("Set COM Baud Rate", "9600");
    {
        const VariableFault full(u"", u"ConOut");
        Walk({kCommit});
        EXPECT_TRUE(user_->Sees("could not be saved"));
    }
    EXPECT_EQ(output(), "Acpi(PNP0A00,0x0)/Serial(0x0)/Uart(115200,8,N,1)/VenUtf8()");
    user_->Type("\r");
    user_->Pick("Set COM Baud Rate", "9600");
    Walk({kCommit});
    EXPECT_EQ(output(), "Acpi(PNP0A00,0x0)/Serial(0x0)/Uart(9600,8,N,1)/VenUtf8()");
}

TEST_F(SetupScreens, AConsoleThatCannotBeReadIsLeftAloneAndTheOthersCanBeChanged)
{
    const auto stored = [](const char16_t* name) {
        const auto bytes = ReadGlobalVariableAlloc(name);
        return bytes ? std::vector<uint8_t>(bytes->begin(), bytes->end()) : std::vector<uint8_t>();
    };
    Walk({"Continue"});
    user_.reset();
    const std::vector<uint8_t> output = stored(u"ConOut");
    ASSERT_FALSE(output.empty());
    {
        const VariableFault unreadable(u"ConOut", u"");
        Walk({kMaintenance, "Console Options", "Output Devices"});
        EXPECT_TRUE(user_->Sees("could not be read"));
        Walk({kDiscard, "Serial Ports", "Acpi"});
        user_->Pick("Set COM Baud Rate", "9600");
        Walk({kCommit});
    }
    EXPECT_EQ(stored(u"ConOut"), output);
    const PathList input = *ReadConsoleVariable(CONSOLE_KIND::ConIn);
    ASSERT_EQ(input.Size(), 1U);
    EXPECT_NE(Text(DpToText(input[0].get(), false, true)).find("Uart(9600"), std::string::npos);
}

// Enter would end the test's process.
TEST_F(SetupScreens, TheResetPromptWaitsForEnterAndAFailingKeyboardResetsNothing)
{
    std::deque<EFI_INPUT_KEY> keys = {{.UnicodeChar = u'x'}, {.ScanCode = SCAN_ESC}};
    const FakeConsole console([&keys]() -> std::optional<EFI_INPUT_KEY> {
        if (keys.empty())
            return std::nullopt;
        const EFI_INPUT_KEY key = keys.front();
        keys.pop_front();
        return key;
    });
    const RegisteredPackageList texts(
        RegisterHiiPackageList(gScreensTextsGuid, gImageHandle, {setup::gStrings.Packages}));
    const ScopedValue lookedUpThere(setup::gStrings.Handle, texts.get());
    setup::PromptResetAfterChange();
    EXPECT_TRUE(keys.empty());
    EXPECT_NE(console.Text().find("Press ENTER to reset"), std::string::npos);
}

TEST_F(SetupScreens, ARunGivesBackAllItsMemory)
{
    AddOptions(u"AB");
    const auto blocksAfterRun = [this] {
        for (const std::string_view page : {"Device Manager", "Boot Manager", kMaintenance}) {
            Walk({page});
            user_->Press(SCAN_ESC);
        }
        Walk({"Continue"});
        EXPECT_TRUE(user_->IsDone());
        user_.reset();
        return HeapBlocks.size();
    };
    const size_t first = blocksAfterRun();
    EXPECT_EQ(blocksAfterRun(), first);
}

} // namespace
} // namespace boot
