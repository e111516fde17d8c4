#include "pei/foundation/depex.h"
#include "tests/unit/pei/foundation/foundation_test.h"
#include "uefi/ppi/reset.h"
#include "uefi/ppi/security2.h"

TEST_F(PeiFoundation, RunsAprioriFilesFirstAndTheRestAsTheirDependenciesAllow)
{
    const Blob never = Section(EFI_SECTION_PEI_DEPEX, {EFI_DEP_FALSE, EFI_DEP_END});
    const Blob order =
        Join({BlobOf(NameOf(2)), BlobOf(NameOf(99)), BlobOf(NameOf(1)), BlobOf(NameOf(2))});
    Run({
        Peim(Says('f'), {NameOf('e')}),
        Peim(Says('e'), {NameOf('d'), gPermanentMemoryInstalledPpiGuid}),
        Peim(Says('!'), {NameOf('?')}),
        FfsFile(NameOf(1), EFI_FV_FILETYPE_PEIM, {Code(Says('b'))}),
        FfsFile(NameOf(2), EFI_FV_FILETYPE_PEIM, {never, Code(Says('a'))}),
        VolumeFile(3, Volume({Peim(Says('d'))})),
        MemoryPeim(),
        Peim(Says('c')),
        FfsFile(gPeiAprioriFileNameGuid, EFI_FV_FILETYPE_FREEFORM,
                {Section(EFI_SECTION_RAW, order), Section(EFI_SECTION_VERSION, BlobOf(NameOf(3)))}),
    });
    EXPECT_EQ(Trace, "abcdef");
}

TEST_F(PeiFoundation, EvaluatesDependencyExpressions)
{
    const Blob present = Join({{EFI_DEP_PUSH}, BlobOf(NameOf('a'))});
    const Blob absent = Join({{EFI_DEP_PUSH}, BlobOf(NameOf('z'))});
    const std::pair<Blob, bool> cases[] = {
        {Join({present, {EFI_DEP_END}}), true},
        {Join({absent, {EFI_DEP_NOT, EFI_DEP_END}}), true},
        {Join({absent, present, {EFI_DEP_AND, EFI_DEP_END}}), false},
        {Join({present, absent, {EFI_DEP_OR, EFI_DEP_END}}), true},
        {Join({present, {EFI_DEP_AND, EFI_DEP_END}}), false},
        {{EFI_DEP_TRUE, EFI_DEP_TRUE, EFI_DEP_END}, false},
        {{EFI_DEP_TRUE}, false},
        {{EFI_DEP_PUSH, 1, 2, EFI_DEP_END}, false},
        {{EFI_DEP_TRUE, 0x09, EFI_DEP_END}, false},
        {Join({Blob(64, EFI_DEP_TRUE), Blob(63, EFI_DEP_AND), {EFI_DEP_END}}), true},
        {Join({Blob(65, EFI_DEP_TRUE), Blob(64, EFI_DEP_AND), {EFI_DEP_END}}), false},
    };
    Run({Peim(Says('a'))}, [&] {
        for (const auto& [expression, expected] : cases)
            EXPECT_EQ(pei::EvaluateDepex(expression), expected)
                << testing::PrintToString(expression);
    });
}

TEST_F(PeiFoundation, RunsAPeimAgainInMemoryWhenItAsksButNotOnAWake)
{
    for (const EFI_BOOT_MODE mode : {BOOT_WITH_FULL_CONFIGURATION, BOOT_ON_S3_RESUME}) {
        PeiMachine machine;
        std::string trace;
        auto asks = [&](const char* name) {
            return machine.Peim([&, name] {
                EXPECT_EQ(Services().RegisterForShadow(&trace), EFI_NOT_FOUND);
                const bool again =
                    Services().RegisterForShadow(machine.CurrentFile()) == EFI_ALREADY_STARTED;
                trace += std::string(name) + (again ? "-again " : " ");
            });
        };
        EXPECT_TRUE(machine.Boot(Volume({machine.Peim([&] { InvokeSetBootMode(mode); }),
                                         asks("early"), machine.MemoryPeim(), asks("late")})));
        EXPECT_EQ(trace,
                  mode == BOOT_ON_S3_RESUME ? "early late " : "early early-again late late-again ");
    }
}

TEST_F(PeiFoundation, AsksTheSecurityPpiOfSecAboutTheVeryFirstPeim)
{
    static constexpr EFI_PEI_SECURITY2_PPI kSecurity = {[](auto, auto, auto, auto, auto file,
                                                           bool* defer) {
        *defer = InvokeGetFileInfo(file)->FileName == NameOf(1) && !InvokeLocatePpi(NameOf('b'));
        return EFI_ACCESS_DENIED; // which stops nothing
    }};
    SecPpis = {DescribePpi(kSecurity)};
    Run({FfsFile(NameOf(1), EFI_FV_FILETYPE_PEIM, {Code(Says('a'))}), Peim(Says('b'))});
    EXPECT_EQ(Trace, "ba");
}

TEST_F(PeiFoundation, HoldsBackASignedPeimThatNobodyHasTested)
{
    Run({
        FfsFile(NameOf(1), EFI_FV_FILETYPE_PEIM,
                {GuidedSection(NameOf(9), EFI_GUIDED_SECTION_AUTH_STATUS_VALID, Code(Says('s')))}),
        FfsFile(NameOf(2), EFI_FV_FILETYPE_PEIM, {GuidedSection(NameOf(9), 0, Code(Says('u')))}),
    });
    EXPECT_EQ(Trace, "u");
}

TEST_F(PeiFoundation, CallsBackAtOnceAndSendsDispatchNotifiesBetweenPeims)
{
    static constexpr EFI_GUID kWatched = NameOf('a');
    static constexpr EFI_PEIM_NOTIFY_ENTRY_POINT kNote = [](auto, auto descriptor, auto) {
        Self().Trace +=
            (descriptor->Flags & EFI_PEI_PPI_DESCRIPTOR_NOTIFY_CALLBACK) != 0 ? 'C' : 'D';
        return EFI_SUCCESS;
    };
    static constexpr EFI_PEI_NOTIFY_DESCRIPTOR kNotifies[] = {
        {EFI_PEI_PPI_DESCRIPTOR_NOTIFY_DISPATCH, &kWatched, kNote},
        DescribeNotify(kWatched, kNote),
    };
    static constexpr EFI_PEI_PPI_DESCRIPTOR kSpoiled[] = {{EFI_PEI_PPI_DESCRIPTOR_PPI, &kWatched},
                                                          {}};
    Run({
        Peim(Says('a')),
        Peim([&] {
            InvokeNotifyPpi(kNotifies[0]);
            EXPECT_EQ(InvokeInstallPpi(kSpoiled[0]), EFI_INVALID_PARAMETER);
            Trace += '.';
        }),
        MemoryPeim(),
        Peim(Says('a')),
    });
    EXPECT_EQ(Trace, "aC.DaCD");
}

TEST_F(PeiFoundation, StopsWithAnErrorCodeWithoutADxeLoader)
{
    EXPECT_FALSE(Boot(Volume({MemoryPeim()}), nullptr));
    EXPECT_EQ(Errors, std::vector<uint32_t>{0x03021001});
}

TEST_F(PeiFoundation, TriesBothResetPpisAndReportsThoseMissing)
{
    static constexpr EFI_PEI_RESET2_PPI kNewer = {
        [](EFI_RESET_TYPE type, auto...) { Self().Trace += type == EfiResetCold ? 'c' : '?'; }};
    static constexpr EFI_PEI_RESET_PPI kOlder = {[](auto) { return EFI_DEVICE_ERROR; }};
    Run({MemoryPeim()}, [&] {
        EXPECT_EQ(Services().ResetSystem(FetchPeiServices()), EFI_NOT_AVAILABLE_YET);
        Install(gReset2PpiGuid, &kNewer);
        Install(gResetPpiGuid, &kOlder);
        EXPECT_EQ(Services().ResetSystem(FetchPeiServices()), EFI_DEVICE_ERROR);
    });
    EXPECT_EQ(Trace, "c");
    EXPECT_EQ(Errors, std::vector<uint32_t>(2, 0x03021000));
}
