#include "standin/console/keyboard.h"

#include "base/dxe/tpl.h"
#include "standin/console/characters.h"

namespace standin::console {
namespace {

// The line is polled quickly while bytes arrive, and seldom on an idle machine. The quick polls
// that find nothing also measure the silence after which an Escape stands alone.
constexpr uint64_t kQuickPeriod = 1 * kTimerMillisecond;
constexpr uint64_t kIdlePeriod = 20 * kTimerMillisecond;
constexpr size_t kQuickPolls = 80;

// A notification that names no shift state takes any.
bool Matches(const EFI_KEY_DATA& wanted, const EFI_KEY_DATA& key)
{
    const uint32_t shiftState = wanted.KeyState.KeyShiftState;
    return wanted.Key == key.Key &&
           (shiftState == 0 || (shiftState | EFI_SHIFT_STATE_VALID) ==
                                   (key.KeyState.KeyShiftState | EFI_SHIFT_STATE_VALID));
}

std::optional<uint8_t> ReadWaitingByte(EFI_SERIAL_IO_PROTOCOL& line)
{
    uint32_t control = 0;
    if (IsError(line.GetControl(&line, &control)) || (control & EFI_SERIAL_INPUT_BUFFER_EMPTY) != 0)
        return std::nullopt;
    uint8_t byte = 0;
    size_t size = sizeof(byte);
    return IsError(line.Read(&line, &size, &byte)) ? std::nullopt : std::optional(byte);
}

} // namespace

EFI_STATUS Keyboard::Start()
{
    TRY(gBootServices->CreateEvent(EVT_NOTIFY_WAIT, TPL_NOTIFY, OnWait, this,
                                   &protocol_.WaitForKey));
    TRY(gBootServices->CreateEvent(EVT_NOTIFY_WAIT, TPL_NOTIFY, OnWait, this,
                                   &extended_.WaitForKeyEx));
    timer_ = TRY(Event::Timer(Calling<&Keyboard::OnTimer>(TPL_NOTIFY, *this)));
    return EFI_SUCCESS;
}

void Keyboard::Attach(EFI_SERIAL_IO_PROTOCOL* line)
{
    const RaisedTpl tpl(TPL_NOTIFY);
    line_ = line;
    PollEvery(quickPollsLeft_ > 0 ? kQuickPeriod : kIdlePeriod);
}

void Keyboard::PollEvery(uint64_t period)
{
    if (line_)
        timer_.SignalEvery(period);
    else
        timer_.CancelTimer();
}

void Keyboard::Accept(std::span<const EFI_KEY_DATA> keys)
{
    for (EFI_KEY_DATA key : keys) {
        queue_[keysPut_++ % queue_.size()] = key;
        for (const SUBSCRIPTION& subscription : subscriptions_) {
            if (Matches(subscription.Key, key))
                subscription.Function(&key);
        }
    }
}

bool Keyboard::HasRoom() const
{
    return keysPut_ - keysTaken_ + KeyDecoder::kMostKeysPerByte <= queue_.size();
}

// What finds no room stays on the line, so nothing is lost.
void Keyboard::Receive()
{
    while (line_ && HasRoom()) {
        const std::optional<uint8_t> byte = ReadWaitingByte(*line_);
        if (!byte)
            return;
        if (std::exchange(quickPollsLeft_, kQuickPolls) == 0)
            PollEvery(kQuickPeriod);
        Accept(decoder_.Feed(*byte));
    }
}

void Keyboard::OnTimer()
{
    Receive();
    if (quickPollsLeft_ > 0 && HasRoom() && --quickPollsLeft_ == 0) {
        Accept(decoder_.Finish());
        PollEvery(kIdlePeriod);
    }
}

bool Keyboard::HasKey()
{
    if (keysTaken_ == keysPut_)
        Receive();
    return keysTaken_ < keysPut_;
}

void Keyboard::OnWait(EFI_EVENT event, void* keyboard)
{
    if (static_cast<Keyboard*>(keyboard)->HasKey())
        gBootServices->SignalEvent(event);
}

EFI_STATUS Keyboard::Reset(bool)
{
    const RaisedTpl tpl(TPL_NOTIFY);
    keysTaken_ = keysPut_;
    return EFI_SUCCESS;
}

EFI_STATUS Keyboard::ReadKeyWithState(EFI_KEY_DATA* key)
{
    if (!key)
        return EFI_INVALID_PARAMETER;
    const RaisedTpl tpl(TPL_NOTIFY);
    *key = {};
    if (!HasKey())
        return EFI_NOT_READY;
    *key = queue_[keysTaken_++ % queue_.size()];
    return EFI_SUCCESS;
}

// Without a shift state, Ctrl and a letter are a control character again.
EFI_STATUS Keyboard::ReadKey(EFI_INPUT_KEY* key)
{
    if (!key)
        return EFI_INVALID_PARAMETER;
    EFI_KEY_DATA full = {};
    TRY(ReadKeyWithState(&full));
    *key = full.Key;
    if ((full.KeyState.KeyShiftState & EFI_LEFT_CONTROL_PRESSED) != 0)
        key->UnicodeChar = ControlCode(key->UnicodeChar);
    return EFI_SUCCESS;
}

// Each registration stands alone, so that a nested program's leaving takes nothing from its parent.
EFI_STATUS Keyboard::Register(const EFI_KEY_DATA* key, EFI_KEY_NOTIFY_FUNCTION function,
                              void** handle)
{
    if (!key || !function || !handle)
        return EFI_INVALID_PARAMETER;
    auto subscription = TRY(Allocated(PoolNew<SUBSCRIPTION>(LINK_NODE{}, *key, function)));
    const RaisedTpl tpl(TPL_NOTIFY);
    *handle = &subscriptions_.InsertBack(std::move(subscription));
    return EFI_SUCCESS;
}

EFI_STATUS Keyboard::Unregister(void* handle)
{
    const RaisedTpl tpl(TPL_NOTIFY);
    SUBSCRIPTION* found =
        subscriptions_.Find([handle](const SUBSCRIPTION& one) { return &one == handle; });
    if (!found)
        return EFI_INVALID_PARAMETER;
    subscriptions_.Remove(*found);
    return EFI_SUCCESS;
}

} // namespace standin::console
