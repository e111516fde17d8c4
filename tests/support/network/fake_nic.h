// An adapter on the Linux board whose wire is the test. Load the drivers, then connect it:
//
//     Load("Network");
//     FakeNic nic(*this);
//     nic.Connect();
//     nic.Incoming.push_back(frame);
//     Advance(20 * kTimerMillisecond);
//     EXPECT_EQ(nic.Sent.back(), answer);
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "standin/network/link/simple_network.h"
#include "tests/support/firmware/firmware.h"

using Frame = std::vector<uint8_t>;

class FakeNic final : public standin::network::SimpleNetwork {
public:
    static constexpr standin::network::ETHERNET_ADDRESS kUsualAddress = {0x52, 0x54, 0x00,
                                                                         0x12, 0x34, 0x56};

    explicit FakeNic(Firmware& firmware,
                     standin::network::ETHERNET_ADDRESS address = kUsualAddress);
    ~FakeNic();

    EFI_HANDLE Handle() const { return handle_; }
    EFI_STATUS Connect() const;
    EFI_STATUS Disconnect() const;

    bool LinkIsUp = true;
    std::deque<Frame> Incoming;
    std::vector<Frame> Sent;

    // A peer: it sees each frame as it is sent, and may add its answers to Incoming.
    std::function<void(const Frame&)> OnSent;

private:
    bool HasLink() override { return LinkIsUp; }
    EFI_STATUS Send(Bytes frame) override;
    std::optional<Bytes> PeekFrame() override;
    void DropFrame() override { Incoming.pop_front(); }

    Firmware& firmware_;
    DpOwner path_;
    EFI_HANDLE handle_ = nullptr;
};
