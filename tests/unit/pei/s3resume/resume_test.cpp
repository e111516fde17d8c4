#include "pei/s3resume/resume.h"

#include <gtest/gtest.h>

#include "pei/lib/hob_builder.h"
#include "pei/lib/local_apic.h"
#include "pei/lib/mtrr.h"
#include "pei/s3resume/management_mode.h"
#include "tests/support/pei/pei_machine.h"
#include "uefi/acpi.h"

namespace {

using namespace pei;
using namespace s3resume;
using Codes = std::vector<uint32_t>;

std::string gSteps;

// A last boot's records, with an executor and waking vectors that only say that they ran.
class Wake : public testing::Test, public PeiMachine {
protected:
    Wake()
    {
        gSteps.clear();
        Save(gS3ContextAddressGuid, ContextAddress);
        Save(gS3ContextGuid, SavedContext, &Context);
        Save(gExecutorAddressGuid, ExecutorAddress);
        Save(gExecutorDataGuid, SavedExecutor, &Executor);
    }

    template <typename T>
    void Save(const EFI_GUID& guid, const T& copy, T* place = nullptr)
    {
        Table.Records[Saved++] = {guid, AddressOf(place), AddressOf(&copy), sizeof(T),
                                  place ? kRestoreInPlace : 0};
    }

    static void Execute(const ACPI_S3_CONTEXT* context, RESUME_RETURN_STATE* state)
    {
        gSteps += "script ";
        state->ReturnStatus = ScriptStatus;
        state->TransferToRealMode = Transfer;
        reinterpret_cast<decltype(&Execute)>(state->ReturnEntryPoint)(context, state);
    }

    void Run(const std::function<void()>& before = [] {})
    {
        gSteps.clear();
        Errors.clear();
        Boot(Volume({MemoryPeim()}), [&] {
            before();
            Resume(Table);
        });
    }

    void StoreMmio(uint64_t address, size_t, uint64_t) override
    {
        if (address % EFI_PAGE_SIZE == static_cast<uint32_t>(APIC_REGISTER::CommandLow))
            gSteps += "smi ";
    }
    uint64_t LoadMmio(uint64_t, size_t) override { return 0; }

    static inline EFI_STATUS ScriptStatus = EFI_SUCCESS;
    static inline uint64_t Transfer = reinterpret_cast<uint64_t>(
        +[](uint32_t vector) { gSteps += "real mode " + std::to_string(vector); });

    SAVED_RECORD_TABLE Table = {kSavedRecordSignature};
    size_t Saved = 0;
    ACPI_FACS Facs = {.Signature = kFacsSignature, .FirmwareWakingVector = 4096};
    ACPI_S3_CONTEXT Context = {}, SavedContext = {AddressOf(&Facs)};
    BOOT_SCRIPT_EXECUTOR Executor = {}, SavedExecutor = {reinterpret_cast<uint64_t>(Execute)};
    uint64_t ContextAddress = AddressOf(&Context), ExecutorAddress = AddressOf(&Executor);
};

TEST_F(Wake, GoesOnAfterAFailedScript)
{
    ScriptStatus = EFI_DEVICE_ERROR;
    Run();
    ScriptStatus = EFI_SUCCESS;
    EXPECT_EQ(gSteps, "script real mode 4096");
    EXPECT_EQ(Errors, Codes{kBootScriptError});
}

TEST_F(Wake, TakesThe64BitVectorWhereBothSidesAgree)
{
    Facs.XFirmwareWakingVector =
        reinterpret_cast<uint64_t>(+[](const void*, const void*) { gSteps += "long mode"; });
    Facs.Version = 2;
    Facs.Flags = ACPI_FACS::kWake64Supported;
    Facs.OspmFlags = ACPI_FACS::kWake64Requested;
    Run();
    EXPECT_EQ(gSteps, "script long mode");
}

TEST_F(Wake, StopsWithoutAVector)
{
    Facs.FirmwareWakingVector = 0;
    Run();
    EXPECT_EQ(Errors, Codes{kNoWakingVector});
}

TEST_F(Wake, StopsWithoutATransferToRealMode)
{
    const uint64_t transfer = std::exchange(Transfer, 0);
    Run();
    Transfer = transfer;
    EXPECT_EQ(Errors, Codes{kResumeFailed});
}

TEST_F(Wake, APageWithoutTheSignatureHoldsNoRecords)
{
    Table.Signature = 0;
    SavedRecordTableStartup(Table);
    Run();
    EXPECT_EQ(gSteps, "");
    EXPECT_EQ(Errors, Codes{kResumeFailed});
}

TEST_F(Wake, ManagementModeRunsFirstAndIsLockedBeforeTheScript)
{
    static MM_S3_RESUME_STATE state = {
        .Signature = MM_S3_RESUME_STATE::kSignature,
        .EntryPoint = reinterpret_cast<uint64_t>(+[](const void*, const void*) {
            gSteps += "mm ";
            reinterpret_cast<void (*)(uint64_t, uint64_t)>(state.ReturnEntryPoint)(
                state.ReturnContext1, state.ReturnContext2);
        }),
    };
    static constexpr auto onOneRegion = [](const char* step, size_t region) {
        gSteps += region == 0 ? step : "";
        return region == 0 ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
    };
    const EFI_PEI_MM_ACCESS_PPI access = {
        [](auto, auto, size_t region) { return onOneRegion("open ", region); },
        [](auto, auto, size_t region) { return onOneRegion("close ", region); },
        [](auto, auto, size_t region) { return onOneRegion("lock ", region); },
    };
    const EFI_PEI_MM_COMMUNICATION_PPI channel = {[](auto, void* message, size_t*) {
        gSteps += *static_cast<EFI_GUID*>(message) == gS3MmInitDonePpiGuid ? "ready " : "end ";
        return EFI_SUCCESS;
    }};
    const RUN_ON_ALL_CPUS_PPI processors = {[](auto, EFI_AP_PROCEDURE, size_t, void* mtrrs) {
        gSteps += "mtrrs " + std::to_string(static_cast<MTRR_STATE_RECORD*>(mtrrs)->DefType) + " ";
        return EFI_SUCCESS;
    }};
    const MTRR_STATE_RECORD mtrrs = {.DefType = 6};
    Save(gMtrrStateRecordGuid, mtrrs);

    Run([&] {
        EXPECT_TRUE(AddGuidHobWithData(
            gMmRamHobGuid, BytesOf(EFI_MMRAM_DESCRIPTOR{.CpuStart = AddressOf(&state)})));
        Install(access.kGuid, &access);
        Install(channel.kGuid, &channel);
        Install(processors.kGuid, &processors);
    });
    EXPECT_EQ(gSteps, "open mtrrs 6 mm smi smi close lock ready script end real mode 4096");
}

} // namespace
