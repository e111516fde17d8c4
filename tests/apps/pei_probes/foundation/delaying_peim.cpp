// Queues a function for longer than the PM timer takes to wrap, and one that never has enough.
#include "pei/lib/peim_entry.h"
#include "tests/apps/pei_probes/say.h"
#include "uefi/ppi/delayed_dispatch.h"

EFI_STATUS PeimMain(EFI_PEI_FILE_HANDLE /*file*/)
{
    constexpr uint32_t kSecond = 1'000'000;
    auto once = [](uint64_t*, uint32_t*) { Say("called\n"); };
    auto forever = [](uint64_t*, uint32_t* newDelay) { *newDelay = kSecond; };

    const auto* delayed = LocatePpi<EFI_DELAYED_DISPATCH_PPI>();
    TRY(delayed->Register(delayed, once, 0, nullptr, 5 * kSecond));
    return delayed->Register(delayed, forever, 0, nullptr, 0);
}
