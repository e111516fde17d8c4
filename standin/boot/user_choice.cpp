#include "standin/boot/user_choice.h"

#include "base/byte_reader.h"
#include "base/checksum.h"
#include "base/dxe/console.h"
#include "base/dxe/event.h"
#include "base/dxe/pcd.h"
#include "base/dxe/variable.h"
#include "bootmanager/options/hot_keys.h"

namespace standin::selection {
namespace {

constexpr uint16_t kWaitForever = UINT16_MAX;
constexpr EFI_KEY_DATA kSetupKeys[] = {{{SCAN_F2}}, {{SCAN_ESC}}};

// In the order of a key option's bits.
constexpr uint32_t kModifiers[] = {EFI_LEFT_SHIFT_PRESSED, EFI_LEFT_CONTROL_PRESSED,
                                   EFI_LEFT_ALT_PRESSED,   EFI_LEFT_LOGO_PRESSED,
                                   EFI_MENU_KEY_PRESSED,   EFI_SYS_REQ_PRESSED};

bool IsKeyOptionName(WideView name)
{
    constexpr WideView kPattern = u"Key####";
    const size_t digits = kPattern.find(u'#');
    return name.size() == kPattern.size() && name.starts_with(kPattern.substr(0, digits)) &&
           std::all_of(name.begin() + digits, name.end(), CharIsHexDigit);
}

uint32_t ShiftStateOf(const EFI_KEY_OPTION& option)
{
    uint32_t state = 0;
    for (size_t bit = 0; bit < std::size(kModifiers); bit++)
        state |= BitField(option.KeyData, EFI_KEY_OPTION::kModifierShift + bit, 1)
                     ? kModifiers[bit] | EFI_SHIFT_STATE_VALID
                     : 0;
    return state;
}

EFI_STATUS WatchKeyOption(const char16_t* name)
{
    const PoolArray<uint8_t> stored = TRY(ReadGlobalVariableAlloc(name));
    ByteReader reader(stored);
    const auto option = TRY(Require(reader.Read<EFI_KEY_OPTION>(), EFI_VOLUME_CORRUPTED));

    // The sum ties the key to one option, not to whatever has that number now.
    const PoolArray<uint8_t> target = TRY(ReadGlobalVariableAlloc(
        boot::LoadOptionVariableName(boot::OptionKindBoot, option.BootOption)));
    TRY(Require(Crc32(target) == option.BootOptionCrc, EFI_CRC_ERROR));

    EFI_KEY_DATA room[boot::kMaxHotKeys] = {};
    const std::span keys(room, option.KeyData >> EFI_KEY_OPTION::kKeyCountShift);
    for (EFI_KEY_DATA& key : keys) {
        key.Key = TRY(Require(reader.Read<EFI_INPUT_KEY>(), EFI_VOLUME_CORRUPTED));
        key.KeyState.KeyShiftState = ShiftStateOf(option);
    }
    return boot::RegisterHotKey(keys, option.BootOption);
}

bool HotKeyWasPressed()
{
    // Asking for a key makes the console look at its line now.
    gBootServices->CheckEvent(gSystemTable->ConIn->WaitForKey);
    return gBootServices->CheckEvent(boot::HotKeyEvent()) == EFI_SUCCESS;
}

// Says whether Enter was among them.
bool DropKeys()
{
    bool enter = false;
    for (EFI_INPUT_KEY key = {};
         !IsError(gSystemTable->ConIn->ReadKeyStroke(gSystemTable->ConIn, &key));)
        enter |= key.UnicodeChar == CHAR_CARRIAGE_RETURN;
    return enter;
}

// Says whether a hot key ended it.
bool CountDown(uint16_t seconds)
{
    const Result<Event> tick = Event::Timer();
    if (!tick || IsError(tick->SignalEvery(kTimerSecond)))
        return false;

    while (seconds > 0) {
        if (seconds == kWaitForever)
            ConsolePrint("\rPress F2 or Esc for setup, or Enter to boot. ");
        else
            ConsolePrint("\rPress F2 or Esc for setup. Booting in %d s. ", seconds);

        if (WaitForAny({tick->Get(), gSystemTable->ConIn->WaitForKey}).ValueOr(0) == 0 &&
            seconds != kWaitForever)
            seconds--;
        const bool enter = DropKeys();
        if (HotKeyWasPressed())
            return true;
        if (enter)
            break;
    }
    return false;
}

} // namespace

void WatchForHotKeys()
{
    for (const EFI_KEY_DATA& key : kSetupKeys)
        boot::RegisterHotKey({&key, 1}, std::nullopt);
    for (const VARIABLE_NAME& variable : ListVariables(&gGlobalVariableGuid).ValueOr({})) {
        if (IsKeyOptionName(variable.Name))
            WatchKeyOption(variable.Name.CStr());
    }
}

USER_CHOICE AwaitUserChoice()
{
    bool pressed = HotKeyWasPressed();
    if (const uint16_t seconds = PcdRead16(kPcdBootTimeout); seconds > 0 && !pressed) {
        pressed = CountDown(seconds);
        ConsolePrint("\n");
    }
    boot::StopHotKeyService();
    if (!pressed)
        return {};

    DropKeys();
    std::optional<boot::LOAD_OPTION_RECORD> option = boot::TakeHotKeyOption();
    const bool frontPage = !option;
    return {.FrontPage = frontPage, .Option = std::move(option)};
}

} // namespace standin::selection
