// IPv6 on one adapter: a node on managed network, with its configuration and its instances. It
// sends and receives nothing until one of those is first used.
#pragma once

#include "base/driver/controller_driver.h"
#include "network/netlib/completion.h"
#include "network/netlib/service_child.h"
#include "standin/network/alarm.h"
#include "standin/network/ip6/configuration.h"
#include "standin/network/ip6/instance.h"
#include "standin/network/ip6/node.h"

namespace standin::ip6 {

// As the protocols show them.
struct TABLES {
    Array<EFI_IP6_ADDRESS_INFO> Addresses;
    Array<EFI_IP6_ROUTE_TABLE> Routes;
};

class Interface final : public Controller, private Link {
public:
    using TAKEN = network::BINDING_OF<EFI_MANAGED_NETWORK_PROTOCOL>;
    static constexpr char16_t kDriverName[] = u"IPv6 Network Driver";
    static constexpr uint32_t kVersion = 0x20; // before the transport protocols look for it

    static EFI_HANDLE Behind(EFI_HANDLE handle);
    EFI_STATUS Start(TAKEN&);
    EFI_STATUS Withdraw();
    ~Interface();

    Node Host{*this};

    EFI_MANAGED_NETWORK_PROTOCOL* Mnp() const { return mnp_.Get(); }
    EFI_STATUS BringUp();
    void Poll();

    // Under the automatic policy, and without an address that leads beyond the link, waits for a
    // router's or a DHCP server's. It does so only once, until it is told to try again.
    void AwaitAddress(const RaisedTpl& raised);
    void TryAgain();

    Result<TABLES> ExportTables() const;

private:
    EFI_STATUS Send(const MAC& destination, Bytes packet) override;
    void Join(const MAC& group) override;

    EFI_STATUS AwaitFrame();
    void Serve();
    void Distribute(const EFI_MANAGED_NETWORK_RECEIVE_DATA& frame);
    bool HasWideAddress() const;
    EFI_STATUS LeaseAddress();

    network::Alarm alarm_;
    Completion sent_;
    EFI_MANAGED_NETWORK_COMPLETION_TOKEN arrival_ = {};
    ServiceChild<EFI_MANAGED_NETWORK_PROTOCOL> mnp_;
    Configuration configuration_{*this};
    network::Service<Instance, Interface> instances_;
    bool isUp_ = false;
    bool hasAwaitedAddress_ = false;
};

} // namespace standin::ip6
