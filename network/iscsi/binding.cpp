/*
 * Connects the iSCSI driver to the UEFI driver model with one binding for IPv4 and one for IPv6.
 * Supported and Start are templates over a table of service GUIDs and work on the adapter's
 * handle, whereas Stop and the controller name receive a TCP child and search the started adapters
 * for its user. Stop also brings the boot table and the attempt list up to date. For unloading,
 * the adapters are disconnected before the bindings are removed.
 */
#include "network/iscsi/binding.h"

#include "base/driver/driver_model.h"
#include "network/iscsi/attempt_loading.h"
#include "network/iscsi/boot_table.h"
#include "network/iscsi/driver_data.h"
#include "network/iscsi/form/config_form.h"
#include "network/iscsi/start.h"
#include "uefi/protocol/dhcp4.h"
#include "uefi/protocol/dhcp6.h"
#include "uefi/protocol/dns.h"

namespace iscsi {
namespace {

constexpr uint32_t kDriverVersion = 0xA;

// The two constants of this type serve as template arguments, so each binding gets its own
// functions without any lookup at run time.
struct IP_VERSION {
    bool Ipv6;
    const EFI_GUID& TcpService;
    const EFI_GUID& DhcpService;
    const EFI_GUID& DnsService;
};

constexpr IP_VERSION kIpv4 = {false, gTcp4ServiceBindingGuid, gDhcp4ServiceBindingGuid,
                              gDns4ServiceBindingGuid};
constexpr IP_VERSION kIpv6 = {true, gTcp6ServiceBindingGuid, gDhcp6ServiceBindingGuid,
                              gDns6ServiceBindingGuid};

constinit LanguageStringTable gControllerNameTable;

// The driver manages no adapter itself, but its children of the adapter's TCP service.
ISCSI_DRIVER_DATA* UserOf(EFI_HANDLE tcpChild)
{
    return gStarted.Find([tcpChild](const ISCSI_DRIVER_DATA& data) {
        return ControllerOfChild(tcpChild, data.Stack.TcpGuid()) == data.Stack.Controller;
    });
}

bool LeadsToIscsi(DpView path)
{
    for (DpView node : DpNodes(path)) {
        if (DpNodeIs<ISCSI_DEVICE_PATH>(node))
            return true;
    }
    return false;
}

template <const IP_VERSION& Version>
EFI_STATUS IscsiSupported(EFI_DRIVER_BINDING_PROTOCOL* self, EFI_HANDLE controller, DpView rest)
{
    const NETWORK_STACK stack = {controller, self->DriverBindingHandle, Version.Ipv6};
    // The caller ID differs by stack and marks an adapter that this binding has already started.
    TRY(Require(!HasProtocol(controller, CallerIdOf(stack)), EFI_ALREADY_STARTED));
    // Without a remaining path any adapter with TCP will do. With one, an iSCSI node must occur
    // somewhere in it.
    TRY(Require(HasProtocol(controller, Version.TcpService) && (!rest || LeadsToIscsi(rest)),
                EFI_UNSUPPORTED));
    // An adapter whose attempts need DHCP or DNS is refused until that service is present, so a
    // later connect can still succeed.
    const NEEDED_SERVICES needed = ServicesNeededForNic(stack);
    return Require((!needed.Dhcp || HasProtocol(controller, Version.DhcpService)) &&
                       (!needed.Dns || HasProtocol(controller, Version.DnsService)),
                   EFI_UNSUPPORTED);
}

template <const IP_VERSION& Version>
EFI_STATUS IscsiStart(EFI_DRIVER_BINDING_PROTOCOL* self, EFI_HANDLE controller, DpView)
{
    const NETWORK_STACK stack = {controller, self->DriverBindingHandle, Version.Ipv6};
    if (HasProtocol(controller, CallerIdOf(stack)))
        return EFI_SUCCESS;
    TRY(Require(HasProtocol(controller, Version.TcpService), EFI_UNSUPPORTED));
    return IscsiStartCommon(stack);
}

EFI_STATUS IscsiStop(EFI_DRIVER_BINDING_PROTOCOL*, EFI_HANDLE tcpChild, size_t childCount,
                     const EFI_HANDLE* children)
{
    ISCSI_DRIVER_DATA* data = UserOf(tcpChild);
    // The driver model stops a bus driver first with its children and then with a count of 0. The
    // first call only releases the disk's child; the second takes the adapter's data down.
    if (childCount > 0) {
        // An adapter has one channel and so one child, which is why only children[0] is compared.
        TRY(Require(data && data->Channel && data->Channel->Handle() == children[0],
                    EFI_DEVICE_ERROR));
        data->ReleaseChild();
        return EFI_SUCCESS;
    }
    if (!data)
        return EFI_SUCCESS;

    TRY(data->DestroyDriverData());
    // Follows the destruction, so that the table is built from what remains. If DestroyDriverData
    // fails, table and list stay as they are.
    PublishBootFirmwareTable(BootAttempt());
    RefreshAttemptList();
    return EFI_SUCCESS;
}

Result<LanguageStrings> IscsiGetControllerName(EFI_HANDLE tcpChild, EFI_HANDLE child)
{
    const ISCSI_DRIVER_DATA* data = TRY(Require(UserOf(tcpChild), EFI_UNSUPPORTED));
    TRY(Require(data->Channel != nullptr, EFI_UNSUPPORTED));
    if (child)
        TRY(CheckChildHandle(tcpChild, child, data->Stack.TcpGuid()));
    // For example "iSCSI (IPv4, NicIndex=2)".
    const WideString name = TRY(Allocated(
        Format(u"iSCSI (%s, NicIndex=%d)", data->Stack.Ipv6 ? u"IPv6" : u"IPv4", data->NicIndex)));
    TRY(gControllerNameTable.SetEnglish(name));
    return gControllerNameTable.Entries();
}

constinit EFI_DRIVER_BINDING_PROTOCOL gIp4Binding = {IscsiSupported<kIpv4>, IscsiStart<kIpv4>,
                                                     IscsiStop, kDriverVersion};
constinit EFI_DRIVER_BINDING_PROTOCOL gIp6Binding = {IscsiSupported<kIpv6>, IscsiStart<kIpv6>,
                                                     IscsiStop, kDriverVersion};
constinit ComponentNames gNames(u"iSCSI Driver", IscsiGetControllerName);

} // namespace

EFI_STATUS InstallBindings()
{
    TRY(InstallDriverBindingAndNames(gIp4Binding, gImageHandle, gNames));
    // A handle can carry a protocol only once, so the null handle asks for a new one for the
    // second binding. If this fails, the first binding is taken back.
    const EFI_STATUS status = InstallDriverBindingAndNames(gIp6Binding, nullptr, gNames);
    if (IsError(status))
        UninstallDriverBindingAndNames(gIp4Binding, gNames);
    return status;
}

EFI_STATUS DisconnectAdapters()
{
    while (const ISCSI_DRIVER_DATA* data = gStarted.First()) {
        TRY(gBootServices->DisconnectController(data->ManagedHandle(), data->Stack.BindingHandle,
                                                nullptr));
        // If the adapter is still first after a successful disconnect, the loop would never end,
        // so it gives up with an error.
        TRY(Require(gStarted.First() != data, EFI_ACCESS_DENIED));
    }
    return EFI_SUCCESS;
}

EFI_STATUS UninstallBindings()
{
    gControllerNameTable = {};
    // If this fails, the IPv4 binding stays installed.
    TRY(UninstallDriverBindingAndNames(gIp6Binding, gNames));
    return UninstallDriverBindingAndNames(gIp4Binding, gNames);
}

} // namespace iscsi
