// Tries what only a real machine can show of the DXE core. The last word of its load options
// chooses the experiment.
#include "base/byte_reader.h"
#include "base/driver/image_entry.h"
#include "base/dxe/console.h"
#include "base/dxe/event.h"
#include "base/dxe/pcd.h"
#include "base/dxe/tpl.h"
#include "uefi/protocol/loaded_image.h"

namespace {

constexpr char16_t kFarewell[] = u"farewell";
constinit volatile size_t gTicks = 0;

void Tick()
{
    gTicks = gTicks + 1;
}

EFI_STATUS ListSettings()
{
    const PCD_TOKEN_PROTOCOL* settings = TRY(Require(LocatePcdTokenService(), EFI_NOT_FOUND));
    for (size_t token = 0; !IsError(settings->GetNextToken(nullptr, &token)) && token != 0;) {
        uint64_t value = 0;
        CopyBytes(MutableBytesOf(value),
                  BytesAt(settings->GetPtr(token), settings->GetSize(token)));
        ConsolePrint("%d=%lx\n", token, value);
    }
    return EFI_SUCCESS;
}

// Ends only if the timer interrupts code that calls no service.
EFI_STATUS SpinForTicks()
{
    constexpr size_t kWanted = 20;
    const Event timer = TRY(Event::Timer(Calling<Tick>(TPL_NOTIFY)));
    TRY(timer.SignalEvery(kTimerMillisecond));
    const RaisedTpl callback(TPL_CALLBACK);
    while (gTicks < kWanted) {
    }
    return EFI_SUCCESS;
}

EFI_STATUS CallNull()
{
    EFI_STATUS (*volatile function)() = nullptr;
    ConsolePrint("returned %r\n", function());
    return EFI_SUCCESS;
}

EFI_STATUS CallNullProtocol()
{
    EFI_SIMPLE_TEXT_INPUT_PROTOCOL* volatile input = nullptr;
    ConsolePrint("returned %r\n", input->Reset(input, false));
    return EFI_SUCCESS;
}

EFI_STATUS HangUnderWatchdog()
{
    TRY(gBootServices->SetWatchdogTimer(1, 0, 0, nullptr));
    const RaisedTpl notify(TPL_NOTIFY);
    for (;;)
        Tick();
}

EFI_STATUS ExitFromWithin()
{
    gBootServices->RaiseTPL(TPL_CALLBACK);
    auto* text = static_cast<char16_t*>(PoolDup(sizeof(kFarewell), kFarewell));
    gBootServices->Exit(gImageHandle, EFI_ACCESS_DENIED, sizeof(kFarewell), text);
    return EFI_SUCCESS;
}

constexpr struct {
    WideView Name;
    EFI_STATUS (*Run)();
} kExperiments[] = {
    {u"settings", ListSettings},  {u"ticks", SpinForTicks},
    {u"null-function", CallNull}, {u"null-protocol", CallNullProtocol},
    {u"hang", HangUnderWatchdog}, {u"exit", ExitFromWithin},
};

EFI_STATUS Main()
{
    const auto* image =
        TRY(Require(ProtocolOn<EFI_LOADED_IMAGE_PROTOCOL>(gImageHandle), EFI_NOT_FOUND));
    const WideView options = TextIn<char16_t>(BytesAt(image->LoadOptions, image->LoadOptionsSize));
    for (const auto& experiment : kExperiments) {
        if (options.ends_with(experiment.Name))
            return experiment.Run();
    }
    return EFI_INVALID_PARAMETER;
}

} // namespace

const IMAGE_ENTRY_SETTINGS gImageEntrySettings = {.Entry = Main};
