// The Ip6 image: IPv6 and its configuration, on every adapter and VLAN that has managed network.
#include "base/driver/image_entry.h"
#include "network/netlib/deferred_call.h"
#include "standin/network/ip6/interface.h"

static EFI_STATUS InstallDriver()
{
    TRY(Require(DeferredCalls(), EFI_NOT_FOUND));
    return ControllerDriver<standin::ip6::Interface>::Install(gImageHandle);
}

const IMAGE_ENTRY_SETTINGS gImageEntrySettings = {.Entry = InstallDriver};
