/*
 * Puts an adapter's protocols on a handle of its own and turns its traffic into two queues: what
 * drivers send lands in Sent, and what the test puts in Incoming is received.
 */
#include "tests/support/network/fake_nic.h"

FakeNic::FakeNic(Firmware& firmware, standin::network::ETHERNET_ADDRESS address)
    : firmware_(firmware)
{
    // The last octet serves as the device number, so adapters that differ in it get different
    // paths.
    const PCI_DEVICE_PATH slot = {DpHeaderOf<PCI_DEVICE_PATH>(), 0, address.Octets[5]};
    path_ = Describe(DpOfNode(BytesOf(slot)).get(), address).ValueOr(nullptr);
    if (!path_ || IsError(InstallProtocols(handle_, {path_.get(), &Snp})))
        Fatal("the fake adapter cannot be installed");
}

FakeNic::~FakeNic()
{
    // Drivers must let go first, or the protocols cannot be uninstalled.
    Disconnect();
    if (IsError(UninstallProtocols(handle_, {&Snp, path_.get()})))
        Fatal("a driver will not let go of the fake adapter");
}

EFI_STATUS FakeNic::Connect() const
{
    return gBootServices->ConnectController(handle_, nullptr, nullptr, true);
}

EFI_STATUS FakeNic::Disconnect() const
{
    return gBootServices->DisconnectController(handle_, nullptr, nullptr);
}

EFI_STATUS FakeNic::Send(Bytes frame)
{
    Sent.emplace_back(frame.begin(), frame.end());
    if (OnSent)
        OnSent(Sent.back());
    return EFI_SUCCESS;
}

std::optional<Bytes> FakeNic::PeekFrame()
{
    // The frame stays queued until DropFrame, so the view remains valid meanwhile.
    if (!Incoming.empty())
        return Incoming.front();

    // Time passes for one who polls in vain, so that its time-out comes.
    firmware_.Relax();
    return std::nullopt;
}
