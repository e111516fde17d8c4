// The Runtime image: the services that an operating system can still call once it has taken over.
#include "base/checksum.h"
#include "base/driver/image_entry.h"
#include "base/dxe/protocol.h"
#include "base/dxe/tpl.h"
#include "base/dxe/variable.h"
#include "base/format.h"
#include "base/record.h"
#include "base/serial.h"
#include "standin/reset/rom_layout.h"
#include "standin/runtime/cfi_flash.h"
#include "standin/runtime/clock.h"
#include "standin/runtime/reset.h"
#include "standin/runtime/variable_store.h"
#include "standin/runtime/virtual_map.h"
#include "uefi/protocol/runtime_arch.h"

namespace standin::runtime {
namespace {

constexpr EFI_GUID gOwnVariablesGuid = "9a3f6d27-c1b8-4e05-a74d-58e2b0c6f319"_guid;
constexpr const char16_t* kZoneName = u"ClockZone";
constexpr const char16_t* kHighCountName = u"MonotonicCount";

struct [[gnu::packed]] CLOCK_ZONE {
    int16_t TimeZone = EFI_UNSPECIFIED_TIMEZONE;
    uint8_t Daylight = 0;
};

constinit VariableStore* gStore = nullptr;
constinit const bool* gAtRuntime = nullptr;

// Before ExitBootServices the priority keeps calls apart; afterwards the operating system must.
class Exclusive {
public:
    Exclusive()
    {
        if (*gAtRuntime)
            gStore->EnterRuntime();
        else
            tpl_.emplace(TPL_NOTIFY);
    }

private:
    std::optional<RaisedTpl> tpl_;
};

template <auto Method, typename... ARGUMENTS>
EFI_STATUS InStore(ARGUMENTS... arguments)
{
    const Exclusive exclusive;
    return (gStore->*Method)(arguments...);
}

template <typename T>
T Recall(const char16_t* name)
{
    T value = {};
    size_t size = sizeof(value);
    gStore->Get(name, &gOwnVariablesGuid, nullptr, &size, &value);
    return size == sizeof(value) ? value : T{};
}

template <typename T>
EFI_STATUS Remember(const char16_t* name, const T& value)
{
    if (BytesEqual(BytesOf(Recall<T>(name)), BytesOf(value)))
        return EFI_SUCCESS;
    const EFI_STATUS status =
        gStore->Set(name, &gOwnVariablesGuid, kNonVolatile, sizeof(value), &value);
    return Require(!IsError(status), EFI_DEVICE_ERROR);
}

EFI_STATUS GetTime(EFI_TIME* time, EFI_TIME_CAPABILITIES* capabilities)
{
    constexpr uint32_t kFiftyPartsPerMillion = 50'000'000;
    if (!time)
        return EFI_INVALID_PARAMETER;

    const Exclusive exclusive;
    *time = TRY(ReadClock());
    const auto zone = Recall<CLOCK_ZONE>(kZoneName);
    time->TimeZone = zone.TimeZone;
    time->Daylight = zone.Daylight;
    if (capabilities)
        *capabilities = {.Resolution = 1, .Accuracy = kFiftyPartsPerMillion, .SetsToZero = false};
    return EFI_SUCCESS;
}

EFI_STATUS SetTime(const EFI_TIME* time)
{
    if (!time || !IsValidTime(*time))
        return EFI_INVALID_PARAMETER;

    const Exclusive exclusive;
    TRY(Remember(kZoneName, CLOCK_ZONE{time->TimeZone, time->Daylight}));
    WriteClock(*time);
    return EFI_SUCCESS;
}

EFI_STATUS GetNextHighMonotonicCount(uint32_t* highCount)
{
    if (!highCount)
        return EFI_INVALID_PARAMETER;

    const Exclusive exclusive;
    const uint32_t next =
        TRY(Require(CheckedAdd<uint32_t>(Recall<uint32_t>(kHighCountName), 1), EFI_DEVICE_ERROR));
    TRY(Remember(kHighCountName, next));
    *highCount = next;
    return EFI_SUCCESS;
}

void ConvertOwnPointers()
{
    ConvertCfiFlashAddress();
    ConvertToVirtual(gStore->Flash());
    ConvertToVirtual(gStore);
    ConvertToVirtual(gAtRuntime);
}

// One line at the start, for each condition but an intact flash. The console is not up yet.
constexpr const char* kConditionLines[] = {
    nullptr,
    "The variable flash was damaged: what it still held is kept.",
    "The variable flash was damaged: variables may have older values.",
    "There is no variable flash: settings will not be kept.",
};

void ReportCondition(const CFI_PROBE& chip)
{
    char line[120];
    size_t length = 0;
    if (!chip.Flash && chip.FoundSize != 0)
        length = NarrowFormat(line,
                              "The variable flash has %d KiB, not %d: settings will not be kept.\n",
                              chip.FoundSize / kKiB, kVariableFlashSize / kKiB);
    else if (chip.Flash && gStore->Condition() == FLASH_CONDITION::Missing)
        length =
            NarrowFormat(line, "The variable flash cannot be used: settings will not be kept.\n");
    else if (const char* text = kConditionLines[static_cast<size_t>(gStore->Condition())])
        length = NarrowFormat(line, "%a\n", text);
    SerialPortWrite({line, length});
}

// A flash that cannot be read leaves the store without one, and the machine still starts.
EFI_STATUS LoadVariables()
{
    auto* flash = LocateProtocolOrNull<FLASH_PROTOCOL>();
    const CFI_PROBE chip = flash ? CFI_PROBE{flash, flash->Size} : ProbeCfiFlash();
    Pages memory =
        TRY(Allocated(Pages::Allocate(PagesFor(sizeof(VariableStore)), EfiRuntimeServicesData)));
    gStore = new (memory.Data()) VariableStore(chip.Flash);
    (void)gStore->Load();
    memory.Release();
    ReportCondition(chip);
    return EFI_SUCCESS;
}

// The core's answers of EFI_UNSUPPORTED are gone after the boot, so these are given again.
void FillTable(EFI_RUNTIME_SERVICES& table)
{
    table.GetTime = GetTime;
    table.SetTime = SetTime;
    table.GetWakeupTime = Unsupported;
    table.SetWakeupTime = Unsupported;
    table.SetVirtualAddressMap = SetVirtualAddressMap;
    table.ConvertPointer = ConvertPointer;
    table.GetVariable = InStore<&VariableStore::Get>;
    table.GetNextVariableName = InStore<&VariableStore::GetNextName>;
    table.SetVariable = InStore<&VariableStore::Set>;
    table.GetNextHighMonotonicCount = GetNextHighMonotonicCount;
    table.ResetSystem = ResetSystem;
    table.UpdateCapsule = Unsupported;
    table.QueryCapsuleCapabilities = Unsupported;
    table.QueryVariableInfo = InStore<&VariableStore::QueryInfo>;
    UpdateTableCrc(table.Hdr);
}

EFI_STATUS Start()
{
    auto* core = TRY(Require(LocateProtocolOrNull<EFI_RUNTIME_ARCH_PROTOCOL>(), EFI_NOT_FOUND));
    gAtRuntime = &core->AtRuntime;
    PrepareVirtualMap(*core, ConvertOwnPointers);
    TRY(LoadVariables());
    FillTable(*gRuntimeServices);
    return EFI_SUCCESS;
}

} // namespace
} // namespace standin::runtime

const IMAGE_ENTRY_SETTINGS gImageEntrySettings = {.Entry = standin::runtime::Start};
