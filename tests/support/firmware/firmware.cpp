/*
 * Runs the board inside the test process, with flash, clock and terminal output held as plain
 * members. The constructor powers on with a short list of drivers; tests start further images with
 * Start or Load. The clock moves when the firmware waits or polls, so time-outs take no real time.
 * Serial output gathers in a buffer until Console takes it.
 */
#include "tests/support/firmware/firmware.h"

#include <algorithm>

#include "base/pool_string.h"
#include "standin/core/images.h"
#include "standin/core/volumes.h"

namespace {

constexpr WideView kBasicDrivers[] = {u"Support", u"Runtime", u"Console", u"PcdDriver", u"Hii"};
constexpr size_t kFlashSize = 512 * kKiB;
constexpr uint64_t kPollDuration = 100 * kTimerMicrosecond;

} // namespace

bool RunsEachTestInAProcessOfItsOwn()
{
    return true;
}

// The flash starts with all bits set, as erased flash does.
Firmware::Firmware() : flash_(kFlashSize, UINT8_MAX)
{
    PowerOn(flash_, [](WideView name) {
        return std::count(std::begin(kBasicDrivers), std::end(kBasicDrivers), name) > 0;
    });
}

Result<EFI_HANDLE> Firmware::Start(const std::string& name, std::u16string_view options)
{
    Result<EFI_HANDLE> loaded =
        standin::core::LoadFromVolume(std::u16string(name.begin(), name.end()));
    // Falls back to the image file just when the volume lacks the name. Another error is returned
    // as it is, not hidden by a second try.
    if (loaded.Status() == EFI_NOT_FOUND)
        loaded = standin::core::LoadImageFrom(ImageFile(name), nullptr, gImageHandle);
    EFI_HANDLE handle = TRY(loaded);

    // The image gets a pointer into this copy, not to the caller's view, which need not be
    // terminated. The copy lasts until Start returns, so it covers the image's entry point.
    std::u16string terminated(options);
    if (auto* image = ProtocolOn<EFI_LOADED_IMAGE_PROTOCOL>(handle); !options.empty()) {
        image->LoadOptions = terminated.data();
        image->LoadOptionsSize = WideSize(terminated.c_str());
    }
    TRY(gBootServices->StartImage(handle, nullptr, nullptr));
    return handle;
}

EFI_HANDLE Firmware::Load(const std::string& name)
{
    const Result<EFI_HANDLE> image = Start(name);
    if (!image)
        Fatal((name + " does not start").c_str());
    return *image;
}

void Firmware::Advance(uint64_t units)
{
    // Stall counts whole microseconds, so a smaller remainder is dropped.
    gBootServices->Stall(units / kTimerMicrosecond);
}

std::string Firmware::Console()
{
    std::string text;
    bool inSequence = false;
    for (const char character : std::exchange(output_, {})) {
        // An escape sequence runs from ESC to its first letter. In "\x1b[2Jok", ESC opens it, '['
        // and '2' keep it open, 'J' closes it and is dropped too, and "ok" remains.
        if (character == '\x1b' || inSequence)
            inSequence = !std::isalpha(static_cast<uint8_t>(character));
        else if (character != '\r')
            text += character;
    }
    return text;
}

void Firmware::Sweep(standin::board::Fault& fault, FunctionRef<void()> work)
{
    // The first run needs the test for 0, as the fault may not have struck yet. After that, a run
    // without a strike had fewer operations than the count, so none is left to fail.
    for (size_t count = 0; count == 0 || fault.HasStruck(); count++) {
        fault.After(count);
        work();
    }
    fault.Never();
}

bool Firmware::Strikes(standin::board::Fault& fault, size_t count, FunctionRef<void()> work)
{
    fault.After(count);
    work();
    const bool struck = fault.HasStruck();
    fault.Never();
    return struck;
}

void Firmware::Relax()
{
    // Polling must move the clock, or a loop waiting for a time-out would never end.
    now_ += kPollDuration;
}

void Firmware::SleepUntil(uint64_t time)
{
    // A time already past must not turn the clock back.
    now_ = std::max(now_, time);
}

void Firmware::Reset(bool)
{
    std::fputs("The machine was reset.\n", stderr);
}

void Firmware::Halt()
{
    std::fputs(Console().c_str(), stderr);
}
