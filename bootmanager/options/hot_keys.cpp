#include "bootmanager/options/hot_keys.h"

#include "base/dxe/event.h"
#include "base/dxe/tpl.h"
#include "base/list.h"

namespace boot {
namespace {

struct HOT_KEY_RECORD {
    LINK_NODE Link;
    std::optional<uint16_t> BootOption;
    EFI_KEY_DATA Keys[kMaxHotKeys];
    size_t KeyCount;
    size_t Cursor; // the key that is expected next
};

constinit TPL_GUARD gHotKeyGuard = {TPL_NOTIFY};
constinit OwningList<&HOT_KEY_RECORD::Link> gHotKeys;
constinit Event gHotKeyEvent;
constinit std::optional<LOAD_OPTION_RECORD> gChosen;

bool IsExpected(const EFI_KEY_DATA& expected, const EFI_KEY_DATA& key)
{
    const uint32_t shiftState = key.KeyState.KeyShiftState;
    return key.Key == expected.Key &&
           (!(shiftState & EFI_SHIFT_STATE_VALID) ||
            shiftState == (expected.KeyState.KeyShiftState | EFI_SHIFT_STATE_VALID));
}

void Complete(const HOT_KEY_RECORD& record)
{
    gHotKeyEvent.Signal();
    if (!record.BootOption)
        return;
    if (auto option = LoadOptionFromGlobalVariable(
            LoadOptionVariableName(OptionKindBoot, *record.BootOption)))
        gChosen = std::move(*option);
}

EFI_STATUS HotKeyNotify(EFI_KEY_DATA* key)
{
    const AcquiredTplGuard locked(gHotKeyGuard);
    if (gChosen)
        return EFI_SUCCESS;
    for (HOT_KEY_RECORD& record : gHotKeys) {
        record.Cursor = IsExpected(record.Keys[record.Cursor], *key) ? record.Cursor + 1 : 0;
        if (record.Cursor == record.KeyCount) {
            record.Cursor = 0;
            Complete(record);
        }
    }
    return EFI_SUCCESS;
}

PoolArray<EFI_HANDLE> ConsoleInputHandles()
{
    if (!gSystemTable->ConsoleInHandle)
        return HandlesWith(gSimpleTextInputExProtocolGuid);
    return PoolArray<EFI_HANDLE>::CopyOf({&gSystemTable->ConsoleInHandle, 1});
}

// Registering a key again only gives the registration that it has, which is how that is found.
void SetNotifications(const HOT_KEY_RECORD& record, bool wanted)
{
    for (EFI_HANDLE handle : ConsoleInputHandles()) {
        auto* input = ProtocolOn<EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL>(handle);
        for (const EFI_KEY_DATA& key : std::span(record.Keys, input ? record.KeyCount : 0)) {
            void* registration = nullptr;
            if (!IsError(input->RegisterKeyNotify(input, &key, HotKeyNotify, &registration)) &&
                !wanted)
                input->UnregisterKeyNotify(input, registration);
        }
    }
}

} // namespace

EFI_STATUS RegisterHotKey(std::span<const EFI_KEY_DATA> keys, std::optional<uint16_t> bootOption)
{
    TRY(Require(!keys.empty() && keys.size() <= kMaxHotKeys, EFI_INVALID_PARAMETER));
    if (!gHotKeyEvent)
        gHotKeyEvent = TRY(Event::Create(0));
    PoolPtr<HOT_KEY_RECORD> record = TRY(Allocated(PoolNew<HOT_KEY_RECORD>()));
    record->BootOption = bootOption;
    record->KeyCount = std::copy(keys.begin(), keys.end(), record->Keys) - record->Keys;

    const AcquiredTplGuard locked(gHotKeyGuard);
    SetNotifications(gHotKeys.InsertBack(std::move(record)), true);
    return EFI_SUCCESS;
}

EFI_EVENT HotKeyEvent()
{
    return gHotKeyEvent.Get();
}

std::optional<LOAD_OPTION_RECORD> TakeHotKeyOption()
{
    const AcquiredTplGuard locked(gHotKeyGuard);
    return std::exchange(gChosen, std::nullopt);
}

void StopHotKeyService()
{
    const AcquiredTplGuard locked(gHotKeyGuard);
    for (HOT_KEY_RECORD& record : gHotKeys)
        SetNotifications(*gHotKeys.Remove(record), false);
    gHotKeyEvent.Close();
}

} // namespace boot
