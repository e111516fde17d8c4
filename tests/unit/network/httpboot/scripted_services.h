// An adapter whose DHCP and HTTP services play a script, for what no honest server would send.
#pragma once

#include <deque>
#include <map>
#include <vector>

#include "base/dxe/protocol.h"
#include "base/record.h"
#include "tests/unit/network/httpboot/dhcp_offer.h"
#include "uefi/protocol/http.h"
#include "uefi/protocol/ip4_config2.h"
#include "uefi/protocol/simple_network.h"

namespace httpboot {

struct REPLY {
    EFI_HTTP_STATUS_CODE Code;
    std::map<std::string, std::string> Headers;
    std::string Body;
    EFI_STATUS Afterwards = EFI_TIMEOUT; // which stands for silence
};

class ScriptedServices {
public:
    ScriptedServices();

    EFI_HANDLE Adapter = nullptr;
    std::string OfferedUri = "http://10.0.0.1/a.efi";
    std::deque<REPLY> Replies;
    std::vector<std::string> Requests; // "GET", and each header but the three of every request
    size_t Children = 0;

private:
    template <auto Protocol>
    EFI_STATUS CreateChild(EFI_HANDLE* child);
    template <auto Protocol>
    EFI_STATUS DestroyChild(EFI_HANDLE child);

    EFI_STATUS ConfigureDhcp(const EFI_DHCP4_CONFIG_DATA* config);
    EFI_STATUS StartDhcp(EFI_EVENT);
    EFI_STATUS Request(EFI_HTTP_TOKEN* token);
    EFI_STATUS Response(EFI_HTTP_TOKEN* token);
    EFI_STATUS GiveHead(EFI_HTTP_MESSAGE& message);

    EFI_SIMPLE_NETWORK_MODE mode_ = {};
    EFI_SIMPLE_NETWORK_PROTOCOL snp_ = {};
    EFI_SERVICE_BINDING_PROTOCOL dhcpService_ = {};
    EFI_SERVICE_BINDING_PROTOCOL httpService_ = {};
    EFI_IP4_CONFIG2_PROTOCOL config_ = {};
    EFI_DHCP4_PROTOCOL dhcp_ = {};
    EFI_HTTP_PROTOCOL http_ = {};
    EFI_DHCP4_CONFIG_DATA dhcpConfig_ = {};
    REPLY reply_ = {};
};

} // namespace httpboot
