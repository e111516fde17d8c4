// Ip4Driver on a scripted adapter, and datagrams as the wire has them.
#pragma once

#include <gtest/gtest.h>

#include "network/netlib/checksum.h"
#include "tests/support/firmware/firmware.h"
#include "tests/support/ip4/ip4_user.h"
#include "uefi/protocol/ip4_config2.h"

constexpr uint32_t Ip(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    return Ipv4Value({a, b, c, d});
}

constexpr uint32_t kGuest = Ip(192, 168, 77, 2);
constexpr uint32_t kHost = Ip(192, 168, 77, 1);
constexpr uint32_t kNeighbour = Ip(192, 168, 77, 9);
constexpr uint32_t kFarAway = Ip(10, 1, 2, 3);
constexpr uint32_t kMask = PrefixMask(24);
constexpr uint16_t kDf = 0x4000;
constexpr uint16_t kMf = 0x2000;

inline Octets operator+(Octets a, const Octets& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Octets Addresses(std::initializer_list<uint32_t> values)
{
    Octets bytes;
    for (const uint32_t value : values) {
        const auto [part] = Ipv4Address(value);
        bytes.insert(bytes.end(), std::begin(part), std::end(part));
    }
    return bytes;
}

inline Octets Pattern(size_t size, size_t from = 0)
{
    Octets bytes;
    for (size_t index = from; index < from + size; index++)
        bytes.push_back(index % 251);
    return bytes;
}

inline Octets Summed(Octets bytes, size_t checksumOffset = 2)
{
    StoreUnaligned<uint16_t>(&bytes[checksumOffset], 0);
    StoreUnaligned<uint16_t>(&bytes[checksumOffset], InternetChecksum(bytes));
    return bytes;
}

struct WIRE {
    uint32_t From = kHost;
    uint32_t To = kGuest;
    uint8_t Protocol = kProtocolUdp;
    uint8_t Ttl = 64;
    uint16_t Id = 0;
    uint16_t Fragment = 0;
    Octets Options;
    Octets Payload = {1, 2, 3};

    operator Octets() const
    {
        const uint32_t length = 20 + Options.size();
        const Octets fixed = Addresses(
            {(0x40 + length / 4) << 24 | uint32_t(length + Payload.size()),
             uint32_t{Id} << 16 | Fragment, uint32_t{Ttl} << 24 | Protocol << 16, From, To});
        return Summed(fixed + Options, 10) + Payload;
    }
};

class Ip4Test : public testing::Test, public Firmware {
protected:
    Ip4Test()
    {
        InstallNetworkBasics();
        driver = Load("Ip4Driver");
        EXPECT_EQ(Connect(nic), EFI_SUCCESS);
    }

    // Whatever a test leaves behind, the driver must be able to go, and give everything back.
    ~Ip4Test()
    {
        EXPECT_EQ(gBootServices->UnloadImage(driver), EFI_SUCCESS);
        Advance(2 * kTimerSecond);
        EXPECT_EQ(nic.BuffersOut(), 0);
        EXPECT_EQ(nic.Mnp.Children.size() + nic.Arp.Children.size() + nic.Dhcp.Children.size(), 0);
    }

    static EFI_STATUS Connect(ScriptedAdapter& adapter)
    {
        return gBootServices->ConnectController(adapter.Handle, nullptr, nullptr, false);
    }

    EFI_STATUS Disconnect(ScriptedAdapter& adapter) const
    {
        return gBootServices->DisconnectController(*adapter.Mnp.Children.begin(), driver, nullptr);
    }

    void Restart()
    {
        ASSERT_EQ(Disconnect(nic), EFI_SUCCESS);
        ASSERT_EQ(Connect(nic), EFI_SUCCESS);
    }

    EFI_IP4_CONFIG2_PROTOCOL* Config2() const
    {
        return ProtocolOn<EFI_IP4_CONFIG2_PROTOCOL>(nic.Handle);
    }

    EFI_STATUS Set(EFI_IP4_CONFIG2_DATA_TYPE type, const Octets& value) const
    {
        return Config2()->SetData(Config2(), type, value.size(),
                                  value.empty() ? nullptr : value.data());
    }

    // Empty for an item that is not set.
    static Octets Get(const ScriptedAdapter& adapter, EFI_IP4_CONFIG2_DATA_TYPE type)
    {
        auto* config = ProtocolOn<EFI_IP4_CONFIG2_PROTOCOL>(adapter.Handle);
        size_t size = 0;
        config->GetData(config, type, &size, nullptr);
        Octets value(size);
        config->GetData(config, type, &size, value.data());
        return value;
    }
    Octets Get(EFI_IP4_CONFIG2_DATA_TYPE type) const { return Get(nic, type); }

    // The default address and mask, then the routes.
    Octets Station() const
    {
        const Octets info = Get(Ip4Config2DataTypeInterfaceInfo);
        const auto station =
            info.begin() + offsetof(EFI_IP4_CONFIG2_INTERFACE_INFO, StationAddress);
        return Octets(station, station + 8) +
               Octets(info.begin() + sizeof(EFI_IP4_CONFIG2_INTERFACE_INFO), info.end());
    }

    void SetStatic() const
    {
        ASSERT_EQ(Set(Ip4Config2DataTypeManualAddress, Addresses({kGuest, kMask})), EFI_SUCCESS);
        ASSERT_EQ(Set(Ip4Config2DataTypeGateway, Addresses({kHost})), EFI_SUCCESS);
    }

    // For UDP unless it names a protocol, and with the default address unless it names a mask.
    Ip4User User(EFI_IP4_CONFIG_DATA config = {}) const
    {
        config.DefaultProtocol = config.DefaultProtocol ? config.DefaultProtocol : kProtocolUdp;
        config.UseDefaultAddress = Ipv4Value(config.SubnetMask) == 0;
        config.TimeToLive = 64;
        return Ip4User(nic.Handle, config);
    }

    std::vector<Octets> TakeSent()
    {
        std::vector<Octets> all;
        for (const auto& frame : std::exchange(nic.Sent, {}))
            all.push_back(frame.Data);
        return all;
    }

    // Where a datagram for `destination` goes first; 0 when it does not leave.
    uint32_t HopTo(Ip4User& user, uint32_t destination)
    {
        return IsError(user.Send(destination)) ? 0 : nic.Sent.back().NextHop;
    }

    ScriptedAdapter nic;
    EFI_HANDLE driver;
};

// With kGuest as its default address and kHost as its gateway.
class Ip4StaticTest : public Ip4Test {
protected:
    Ip4StaticTest() { SetStatic(); }
};

using Datagrams = std::vector<Octets>;
