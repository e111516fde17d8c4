// Ip4Driver: IPv4 and its configuration, on every adapter that has a managed network and ARP.
#include "base/driver/driver_model.h"
#include "base/driver/image_entry.h"
#include "base/dxe/tpl.h"
#include "base/format.h"
#include "network/ip4/ipsec.h"
#include "network/ip4/output.h"
#include "network/ip4/service.h"
#include "network/netlib/deferred_call.h"
#include "network/netlib/random.h"

namespace ip4 {
namespace {

constexpr uint32_t kDriverVersion = 0x0A;

constinit OwningList<&IPV4_NIC_SERVICE::Link> gServices;
constinit LanguageStringTable gControllerNameTable;

uint16_t LowestFreeInterfaceNumber()
{
    uint16_t number = 0;
    while (gServices.Find([&](auto& service) { return service.Config2.InterfaceNumber == number; }))
        number++;
    return number;
}

EFI_STATUS Ipv4DriverSupported(EFI_DRIVER_BINDING_PROTOCOL*, EFI_HANDLE controller, DpView)
{
    return Require(HasProtocol(controller, gManagedNetworkServiceBindingGuid) &&
                       HasProtocol(controller, gArpServiceBindingGuid),
                   EFI_UNSUPPORTED);
}

EFI_STATUS Ipv4DriverStart(EFI_DRIVER_BINDING_PROTOCOL*, EFI_HANDLE controller, DpView)
{
    const uint32_t random = TRY(RandomU32FromRng());
    TRY(Require(!HasProtocol(controller, gIp4ServiceBindingGuid), EFI_ALREADY_STARTED));
    PoolPtr<IPV4_NIC_SERVICE> service = TRY(Allocated(PoolNew<IPV4_NIC_SERVICE>(controller)));
    TRY(service->Start(LowestFreeInterfaceNumber()));
    gServices.InsertBack(std::move(service));
    SeedIdentification(static_cast<uint16_t>(random));
    return EFI_SUCCESS;
}

// The driver manages no adapter itself, but its children of the managed network, ARP and DHCP.
IPV4_NIC_SERVICE* ServiceThatUses(EFI_HANDLE child)
{
    return gServices.Find([child](const IPV4_NIC_SERVICE& service) {
        return service.Mnp.Handle() == child || service.Config2.Dhcp.Handle() == child ||
               service.Links.Find([child](auto& link) { return link.Arp.Handle() == child; });
    });
}

EFI_STATUS DestroyListedChildren(IPV4_NIC_SERVICE& service, std::span<const EFI_HANDLE> handles)
{
    for (EFI_HANDLE handle : handles) {
        // Destroying one may have taken others along.
        const auto listed = [handle](const auto& instance) { return instance.Handle == handle; };
        if (IPV4_CHILD_INSTANCE* instance = service.Children.Find(listed))
            TRY(instance->Uninstall());
    }
    return EFI_SUCCESS;
}

EFI_STATUS Ipv4DriverStop(EFI_DRIVER_BINDING_PROTOCOL*, EFI_HANDLE controller, size_t childCount,
                          const EFI_HANDLE* children)
{
    IPV4_NIC_SERVICE* service = ServiceThatUses(controller);
    if (!service)
        return EFI_SUCCESS;
    if (controller == service->Config2.Dhcp.Handle()) {
        const RaisedTpl raised(TPL_CALLBACK);
        service->Config2.Dhcp.Config2DhcpStop();
        return EFI_SUCCESS;
    }
    if (childCount > 0)
        return DestroyListedChildren(*service, {children, childCount});
    if (controller == service->DefaultLink->Arp.Handle()) {
        const RaisedTpl raised(TPL_CALLBACK);
        return service->DefaultAddressClear();
    }
    if (!service->Children.IsEmpty())
        return EFI_SUCCESS;

    TRY(service->Withdraw());
    gServices.Remove(*service);
    gControllerNameTable = {};
    return EFI_SUCCESS;
}

Result<LanguageStrings> Ip4GetControllerName(EFI_HANDLE controller, EFI_HANDLE child)
{
    TRY(Require(child != nullptr, EFI_UNSUPPORTED));
    TRY(CheckChildHandle(controller, child, gManagedNetworkProtocolGuid));
    EFI_IP4_PROTOCOL* ip = TRY(Require(ProtocolOn<EFI_IP4_PROTOCOL>(child), EFI_UNSUPPORTED));
    EFI_IP4_MODE_DATA mode = {};
    TRY(ip->GetModeData(ip, &mode, nullptr, nullptr));

    const uint8_t* address = mode.ConfigData.StationAddress.Addr;
    const char16_t* format =
        mode.IsConfigured ? u"IPv4 (SrcIP=%d.%d.%d.%d)" : u"IPv4 (Not started)";
    const WideString name =
        TRY(Allocated(Format(format, address[0], address[1], address[2], address[3])));
    TRY(gControllerNameTable.SetEnglish(name));
    return gControllerNameTable.Entries();
}

constinit EFI_DRIVER_BINDING_PROTOCOL gBinding = {Ipv4DriverSupported, Ipv4DriverStart,
                                                  Ipv4DriverStop, kDriverVersion};
constinit ComponentNames gNames(u"IP4 Network Service Driver", Ip4GetControllerName);

EFI_STATUS Ip4DriverEntry()
{
    TRY(Require(DeferredCalls() != nullptr, EFI_NOT_FOUND));
    TRY(WatchForIpsec());
    const EFI_STATUS status = InstallDriverBindingAndNames(gBinding, gImageHandle, gNames);
    if (IsError(status))
        StopWatchingForIpsec();
    return status;
}

EFI_STATUS Ip4DriverUnload()
{
    // Disconnecting says nothing of a service that stayed for the sake of its children.
    while (IPV4_NIC_SERVICE* service = gServices.First()) {
        gBootServices->DisconnectController(service->Mnp.Handle(), gImageHandle, nullptr);
        TRY(Require(gServices.First() != service, EFI_ACCESS_DENIED));
    }
    TRY(UninstallDriverBindingAndNames(gBinding, gNames));
    StopWatchingForIpsec();
    return EFI_SUCCESS;
}

} // namespace
} // namespace ip4

const IMAGE_ENTRY_SETTINGS gImageEntrySettings = {
    .Entry = ip4::Ip4DriverEntry,
    .Unload = ip4::Ip4DriverUnload,
};
