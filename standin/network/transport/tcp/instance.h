// The TCP protocols, for active connections.
#pragma once

#include "base/device_path.h"
#include "network/netlib/ip_version.h"
#include "standin/network/service.h"
#include "standin/network/transport/tcp/connection.h"

namespace standin::transport {

struct TCP4 {
    using PROTOCOL = EFI_TCP4_PROTOCOL;
    using CONFIG = EFI_TCP4_CONFIG_DATA;
    using IP = IPV4::PROTOCOL;
    using IP_MODE = IPV4::MODE_DATA;
    using NODE = IPV4::NODE;
};

struct TCP6 {
    using PROTOCOL = EFI_TCP6_PROTOCOL;
    using CONFIG = EFI_TCP6_CONFIG_DATA;
    using IP = IPV6::PROTOCOL;
    using IP_MODE = IPV6::MODE_DATA;
    using NODE = IPV6::NODE;
};

// It takes one transmit token and one receive token at a time.
template <typename VERSION>
class Tcp final : private Connection::Client {
public:
    explicit Tcp(const ADAPTER& adapter);
    ~Tcp() { Cancel(nullptr); }

    typename VERSION::PROTOCOL Protocol = {};
    DpOwner Path;

private:
    using CONFIG = typename VERSION::CONFIG;
    using NODE = typename VERSION::NODE;

    // A token, and how many of its bytes have been moved.
    struct TRANSFER {
        EFI_TCP_IO_TOKEN* Token;
        uint32_t Done;
    };

    EFI_STATUS GetModeData(EFI_TCP_CONNECTION_STATE* state, CONFIG* config,
                           typename VERSION::IP_MODE* ipMode,
                           EFI_MANAGED_NETWORK_CONFIG_DATA* mnpConfig,
                           EFI_SIMPLE_NETWORK_MODE* snpMode);
    EFI_STATUS Configure(const CONFIG* config);
    EFI_STATUS Routes(bool remove, const EFI_IPv4_ADDRESS* subnet, const EFI_IPv4_ADDRESS* mask,
                      const EFI_IPv4_ADDRESS* gateway);
    EFI_STATUS Connect(EFI_TCP_COMPLETION_TOKEN* token);
    EFI_STATUS Transmit(EFI_TCP_IO_TOKEN* token);
    EFI_STATUS Receive(EFI_TCP_IO_TOKEN* token);
    EFI_STATUS Close(EFI_TCP_CLOSE_TOKEN* token);
    EFI_STATUS Cancel(EFI_TCP_COMPLETION_TOKEN* token);
    EFI_STATUS Poll();

    size_t Take(Bytes data) override;
    void OnProgress() override;
    void AdvanceTransmit();
    void AdvanceReceive();
    void FinishReceive(EFI_STATUS status);

    const ADAPTER& adapter_;
    Connection connection_{*this};
    Connection::PATIENCE patience_;
    CONFIG config_ = {};
    EFI_TCP_COMPLETION_TOKEN* connecting_ = nullptr;
    TRANSFER transmit_ = {};
    TRANSFER receive_ = {};
};

} // namespace standin::transport
