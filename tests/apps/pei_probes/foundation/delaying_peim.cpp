// Queues a function for longer than the PM timer takes to wrap, and one that never has enough.
#include "pei/lib/peim_entry.h"
#include "uefi/ppi/delayed_dispatch.h"

constexpr EFI_GUID kCalledGuid = "6a1e94c3-58d0-4b27-8f6c-d3027be5a941"_guid;
constexpr EFI_PEI_PPI_DESCRIPTOR kCalled = DescribePpi(kCalledGuid);

EFI_STATUS PeimMain(EFI_PEI_FILE_HANDLE /*file*/)
{
    constexpr uint32_t kSecond = 1'000'000;
    auto once = [](uint64_t*, uint32_t*) { InvokeInstallPpi(kCalled); };
    auto forever = [](uint64_t*, uint32_t* newDelay) { *newDelay = kSecond; };

    const auto* delayed = LocatePpi<EFI_DELAYED_DISPATCH_PPI>();
    TRY(delayed->Register(delayed, once, 0, nullptr, 5 * kSecond));
    return delayed->Register(delayed, forever, 0, nullptr, 0);
}
