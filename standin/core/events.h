// Priority levels, events and timers.
#pragma once

#include "uefi/boot_services.h"
#include "uefi/protocol/runtime_arch.h"

namespace standin::core {

// The highest level does not mask the processor's interrupt, which is slow under emulation: an
// alarm that finds the core at that level rings again a little later.
EFI_TPL RaiseTpl(EFI_TPL tpl);
void RestoreTpl(EFI_TPL tpl);

// Guards the core's own lists until the scope ends.
class [[nodiscard]] Critical {
public:
    Critical() = default;
    Critical(const Critical&) = delete;
    ~Critical() { RestoreTpl(previous_); }

    EFI_TPL Previous() const { return previous_; }

private:
    EFI_TPL previous_ = RaiseTpl(TPL_HIGH_LEVEL);
};

EFI_STATUS CreateEvent(uint32_t type, EFI_TPL tpl, EFI_EVENT_NOTIFY notify, void* context,
                       EFI_EVENT* event);
EFI_STATUS CreateEventEx(uint32_t type, EFI_TPL tpl, EFI_EVENT_NOTIFY notify, void* context,
                         const EFI_GUID* group, EFI_EVENT* event);
EFI_STATUS CloseEvent(EFI_EVENT event);
EFI_STATUS SignalEvent(EFI_EVENT event);
EFI_STATUS CheckEvent(EFI_EVENT event);
EFI_STATUS WaitForEvent(size_t count, const EFI_EVENT* events, size_t* index);
EFI_STATUS SetTimer(EFI_EVENT event, EFI_TIMER_DELAY type, uint64_t time);
EFI_STATUS Stall(size_t microseconds);

void SignalGroup(const EFI_GUID& group);

// Makes closing the event end its protocol notifications too. False for what is no event.
bool MarkAsProtocolWatcher(EFI_EVENT event);

// For the board. Signals the timers that are due; `beforeNotifying` then runs, to allow interrupts
// again, and so do the notifications that the interrupted priority admits.
void OnAlarm(void (*beforeNotifying)() = nullptr);

// No timer fires after this.
void StopTimers();

} // namespace standin::core
