// A child of the IPv4 service: one user's configuration, routes, groups and tokens.
#pragma once

#include "network/ip4/delivery.h"
#include "network/ip4/link.h"
#include "network/ip4/routes.h"
#include "network/netlib/key_value_map.h"

namespace ip4 {

struct IPV4_CHILD_INSTANCE {
    Signed<::Signature("IP4P")> Signature;
    size_t RefCount = 0;
    LINK_NODE Link;
    EFI_IP4_PROTOCOL Protocol;
    EFI_HANDLE Handle = nullptr;
    IPV4_NIC_SERVICE& Service;
    EFI_IP4_CONFIG_DATA ConfigData = {};
    Reference<IPV4_LINK> OwnLink; // while it is configured
    ROUTING_TABLE OwnRoutes;

    explicit IPV4_CHILD_INSTANCE(IPV4_NIC_SERVICE& service);

    // From Install until Uninstall the handle holds a reference. Either may be refused.
    EFI_STATUS Install(EFI_HANDLE& handle);
    EFI_STATUS Uninstall();

    bool IsConfigured() const { return static_cast<bool>(OwnLink); }
    bool Uses(const IPV4_LINK& link) const { return OwnLink && &*OwnLink == &link; }
    bool HasJoined(EFI_IPv4_ADDRESS group) const;

    // Follows the service's default link, if it uses the default address.
    void AdoptDefaultLink();

    // Makes a datagram one of the instance's pending sends.
    void AwaitSend(SEND_TOKEN_CONTEXT& context, EFI_IP4_COMPLETION_TOKEN& token);

    // Signals a receive token if there is one, but dispatches nothing.
    void QueueForInstance(DATAGRAM datagram);

    // Once a second, followed by the service's CancelAbortedFrames.
    void AgeQueuedData();

private:
    using TOKEN = EFI_IP4_COMPLETION_TOKEN;

    template <auto Method, typename... ARGUMENTS>
    static EFI_STATUS Enter(EFI_IP4_PROTOCOL* self, ARGUMENTS... arguments);

    EFI_STATUS GetModeData(EFI_IP4_MODE_DATA* mode, EFI_MANAGED_NETWORK_CONFIG_DATA* mnpConfig,
                           EFI_SIMPLE_NETWORK_MODE* snpMode);
    EFI_STATUS Configure(const EFI_IP4_CONFIG_DATA* config);
    EFI_STATUS Groups(bool join, const EFI_IPv4_ADDRESS* group);
    EFI_STATUS Routes(bool remove, const EFI_IPv4_ADDRESS* subnet, const EFI_IPv4_ADDRESS* mask,
                      const EFI_IPv4_ADDRESS* gateway);
    EFI_STATUS Transmit(TOKEN* token);
    EFI_STATUS Receive(TOKEN* token);
    EFI_STATUS Cancel(TOKEN* token);
    EFI_STATUS Poll();

    EFI_STATUS CheckUsable() const;
    EFI_STATUS DescribeMode(EFI_IP4_MODE_DATA& mode);
    EFI_STATUS InstanceConfigure(const EFI_IP4_CONFIG_DATA& config);
    EFI_STATUS Reconfigure(const EFI_IP4_CONFIG_DATA& config);
    EFI_STATUS InstanceClean();
    EFI_STATUS RecordAsMnpUser();
    EFI_STATUS RecordAsArpUser(const IPV4_LINK& link);
    EFI_STATUS Join(EFI_IPv4_ADDRESS group);
    EFI_STATUS Leave(EFI_IPv4_ADDRESS group);

    EFI_STATUS InstanceCancel(const TOKEN* token);
    bool HasTokens() const { return !pendingSends_.IsEmpty() || !pendingReceives_.IsEmpty(); }
    void InstanceDeliver();

    Reference<IPV4_CHILD_INSTANCE> whileInstalled_;
    bool beingDestroyed_ = false;
    OpenRecord mnpUse_;
    OpenRecord arpUse_;
    SendList pendingSends_;
    KEY_VALUE_MAP<EFI_EVENT, TOKEN*> pendingReceives_;
    DeliveryList arrived_;
    PoolArray<EFI_IP4_ROUTE_TABLE> exportedRoutes_;
    Array<EFI_IPv4_ADDRESS> joinedGroups_;
};

} // namespace ip4
