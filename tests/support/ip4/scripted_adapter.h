// All that lies below Ip4Driver, doing just what a test tells it: sends that never complete,
// neighbours that never answer, a lease at the chosen moment. Like the most eager firmware, it
// dispatches deferred calls from within every member that can complete a token.
#pragma once

#include <array>
#include <deque>
#include <map>
#include <set>
#include <vector>

#include "base/device_path.h"
#include "base/dxe/event.h"
#include "network/netlib/address.h"
#include "uefi/protocol/arp.h"
#include "uefi/protocol/dhcp4.h"
#include "uefi/protocol/managed_network.h"

using Octets = std::vector<uint8_t>;

// Deferred calls and random numbers, once for all adapters.
void InstallNetworkBasics();

// A service binding whose children all carry the same interface.
class ScriptedService {
public:
    void Install(EFI_HANDLE& adapter, const EFI_GUID& service, const EFI_GUID& guid, void* shared);

    std::set<EFI_HANDLE> Children;

private:
    EFI_STATUS CreateChild(EFI_HANDLE* child);
    EFI_STATUS DestroyChild(EFI_HANDLE child);

    EFI_SERVICE_BINDING_PROTOCOL binding_;
    const EFI_GUID* guid_ = nullptr;
    void* shared_ = nullptr;
};

class ScriptedAdapter {
public:
    static constexpr size_t kBuffers = 64;

    // Its address is 52:54:00:12:34 and `lastByte`.
    explicit ScriptedAdapter(uint8_t lastByte = 0x56, uint16_t vlan = 0);

    EFI_HANDLE Handle = nullptr;
    EFI_SIMPLE_NETWORK_MODE Mode = {};
    EFI_MANAGED_NETWORK_CONFIG_DATA Config = {};
    ScriptedService Mnp, Arp, Dhcp;

    // A next hop's hardware address is 02:00 and its IPv4 address.
    struct FRAME {
        uint32_t NextHop;
        Octets Data;
    };
    std::vector<FRAME> Sent;
    bool HoldSends = false;
    std::set<uint32_t> Groups; // the last four bytes of their hardware addresses

    void Inject(Octets datagram);
    void FailReceive(EFI_STATUS status);
    size_t BuffersOut() const { return kBuffers - free_.size(); }

    // These answer ARP only when Resolve says so, if at all.
    std::set<uint32_t> Slow;
    size_t PendingResolutions() const { return resolutions_.size(); }
    void Resolve(uint32_t address, bool found);

    void OfferDhcp();
    bool IsDiscovering() const { return dhcpDone_ != nullptr; }
    Octets DhcpRequestOption;

    // Address 0 is a failure. The mask is /24, and the router and the name server end in .1 and
    // .53.
    void EndDhcp(uint32_t address);

private:
    using TOKEN = EFI_MANAGED_NETWORK_COMPLETION_TOKEN;

    struct BUFFER {
        ScriptedAdapter* Owner;
        Event Recycle;
        Octets Data;
        EFI_MANAGED_NETWORK_RECEIVE_DATA RxData;

        void OnRecycle();
    };

    struct RESOLUTION {
        uint32_t Address;
        void* Mac;
    };

    EFI_STATUS GetModeData(EFI_MANAGED_NETWORK_CONFIG_DATA*, EFI_SIMPLE_NETWORK_MODE* mode);
    EFI_STATUS Configure(const EFI_MANAGED_NETWORK_CONFIG_DATA* config);
    EFI_STATUS ChangeGroups(bool join, const EFI_MAC_ADDRESS* mac);
    EFI_STATUS Transmit(TOKEN* token);
    EFI_STATUS Receive(TOKEN* token);
    EFI_STATUS Cancel(TOKEN* token);
    EFI_STATUS Poll();
    EFI_STATUS ArpRequest(const void* address, EFI_EVENT event, void* mac);
    EFI_STATUS ArpCancel(const void*, EFI_EVENT event);
    EFI_STATUS DhcpMode(EFI_DHCP4_MODE_DATA* mode);
    EFI_STATUS DhcpConfigure(const EFI_DHCP4_CONFIG_DATA* config);
    EFI_STATUS DhcpStart(EFI_EVENT done);
    EFI_STATUS DhcpStop();
    EFI_STATUS DhcpParse(const EFI_DHCP4_PACKET*, uint32_t* count,
                         const EFI_DHCP4_PACKET_OPTION** options);

    DpOwner path_;
    EFI_SIMPLE_NETWORK_PROTOCOL snp_ = {.Mode = &Mode};
    EFI_MANAGED_NETWORK_PROTOCOL mnp_;
    EFI_ARP_PROTOCOL arp_;
    EFI_DHCP4_PROTOCOL dhcp_;

    std::array<BUFFER, kBuffers> buffers_;
    std::vector<BUFFER*> free_;
    std::deque<Octets> waiting_;
    TOKEN* receive_ = nullptr;
    std::set<TOKEN*> held_;
    std::map<EFI_EVENT, RESOLUTION> resolutions_;
    EFI_EVENT dhcpDone_ = nullptr;
    uint32_t lease_ = 0;
    Octets dnsOption_;
};
