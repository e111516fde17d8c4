// The Transport image: DHCP, DNS, TCP and HTTP, on every adapter that has IPv4.
#include "base/driver/controller_driver.h"
#include "base/driver/image_entry.h"
#include "network/netlib/deferred_call.h"
#include "network/netlib/service_child.h"
#include "standin/network/transport/dhcp/dhcp4.h"
#include "standin/network/transport/dhcp/dhcp6.h"
#include "standin/network/transport/dns/instance.h"
#include "standin/network/transport/http/instance.h"
#include "standin/network/transport/tcp/instance.h"

namespace standin::transport {
namespace {

class Services : public Controller {
public:
    using TAKEN = network::BINDING_OF<EFI_IP4_PROTOCOL>;
    static constexpr char16_t kDriverName[] = u"Network Transport Driver";

    static EFI_HANDLE Behind(EFI_HANDLE handle)
    {
        for (const EFI_GUID* protocol : {&gIp4ProtocolGuid, &gIp6ProtocolGuid}) {
            if (EFI_HANDLE adapter = ControllerOfChild(handle, *protocol))
                return adapter;
        }
        return handle;
    }

    EFI_STATUS Start(TAKEN&)
    {
        adapter_ = {Handle(), gImageHandle};
        const EFI_STATUS status = Install();
        if (IsError(status))
            Withdraw();
        return status;
    }

    EFI_STATUS Withdraw()
    {
        return UntilFailure([](auto& service) { return service.Withdraw(); }, http_, tcp6_, tcp4_,
                            dns6_, dns4_, dhcp6_, dhcp4_);
    }

private:
    template <typename INSTANCE>
    using Service = network::Service<INSTANCE, const ADAPTER>;

    static EFI_STATUS UntilFailure(auto action, auto&... services)
    {
        EFI_STATUS status = EFI_SUCCESS;
        (void)(IsError(status = action(services)) || ...);
        return status;
    }

    // IPv6's driver has the higher version, so it has had its turn.
    EFI_STATUS Install()
    {
        const auto install = [this](auto& service) { return service.Install(Handle(), adapter_); };
        if (HasProtocol(Handle(), gIp6ServiceBindingGuid))
            TRY(UntilFailure(install, dhcp6_, dns6_, tcp6_));
        return UntilFailure(install, dns4_, tcp4_, http_, dhcp4_);
    }

    ADAPTER adapter_ = {};
    Service<Dhcp4> dhcp4_;
    Service<Dhcp6> dhcp6_;
    Service<Dns<DNS4>> dns4_;
    Service<Dns<DNS6>> dns6_;
    Service<Tcp<TCP4>> tcp4_;
    Service<Tcp<TCP6>> tcp6_;
    Service<Http> http_;
};

EFI_STATUS InstallDriver()
{
    TRY(Require(DeferredCalls(), EFI_NOT_FOUND));
    return ControllerDriver<Services>::Install(gImageHandle);
}

} // namespace
} // namespace standin::transport

const IMAGE_ENTRY_SETTINGS gImageEntrySettings = {.Entry = standin::transport::InstallDriver};
