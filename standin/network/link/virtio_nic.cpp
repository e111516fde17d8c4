// Gives a virtio network device a child with Simple Network.
#include "base/driver/controller_driver.h"
#include "standin/network/link/drivers.h"
#include "standin/network/link/simple_network.h"
#include "standin/virtio/device.h"

namespace standin::network {
namespace {

constexpr uint64_t kFeatureAddress = 1 << 5;
constexpr uint64_t kFeatureStatus = 1 << 16;

constexpr size_t kAddressField = 0;
constexpr size_t kStatusField = 6;
constexpr uint16_t kStatusLinkUp = 1;

constexpr uint16_t kReceiveQueueSize = 256;
constexpr uint16_t kSendQueueSize = 64;

// While frames keep coming, the device hears of returned buffers only this often.
constexpr size_t kBuffersPerNotification = 32;

// No offload is agreed on, so the header is zeros on the way out and says nothing on the way in.
constexpr size_t kHeaderSize = 12;

struct alignas(64) BUFFER {
    uint8_t Header[kHeaderSize];
    uint8_t Frame[kLongestFrame];
};

class VirtioNic final : public virtio::DeviceController<virtio::DEVICE_TYPE::Network>,
                        SimpleNetwork {
public:
    static constexpr char16_t kDriverName[] = u"Virtio Network Driver";

    EFI_STATUS Start(TAKEN& pciIo)
    {
        TRY(device_.Open(pciIo, kFeatureAddress | kFeatureStatus));
        TRY(Require(device_.Has(kFeatureAddress), EFI_UNSUPPORTED));
        TRY(SetUpQueues());
        device_.Start();
        receiveQueue_->Notify();

        DpOwner path = TRY(Describe(DpOfHandle(Handle()), Address()));
        SetName(u"Virtio Network Adapter");
        return AddChild(std::move(path), &Snp);
    }

private:
    EFI_STATUS SetUpQueues()
    {
        receiveQueue_ = TRY(device_.AddQueue(kReceiveQueueSize));
        sendQueue_ = TRY(device_.AddQueue(kSendQueueSize));
        // A reset at ExitBootServices must not drop what was just sent, such as the resets of
        // connections that a server would otherwise keep open.
        device_.FinishBeforeReset(*sendQueue_);
        const size_t count = receiveQueue_->Size() + sendQueue_->Size();
        memory_ = TRY(Allocated(Pages::Allocate(PagesFor(count * sizeof(BUFFER)))));

        const std::span buffers(reinterpret_cast<BUFFER*>(memory_.Data()), count);
        for (BUFFER& buffer : buffers.first(receiveQueue_->Size()))
            OfferForReceiving(buffer);
        neverSent_ = buffers.last(sendQueue_->Size());
        return EFI_SUCCESS;
    }

    ETHERNET_ADDRESS Address() const
    {
        ETHERNET_ADDRESS address = {};
        for (size_t i = 0; i < sizeof(address); i++)
            address.Octets[i] = device_.Config<uint8_t>(kAddressField + i);
        return address;
    }

    // The queue has a place for each buffer.
    void OfferForReceiving(BUFFER& buffer)
    {
        const MutableBytes fromDevice[] = {MutableBytesOf(buffer)};
        (void)receiveQueue_->Add({}, fromDevice, &buffer);
    }

    BUFFER* TakeSendBuffer()
    {
        if (const auto sent = sendQueue_->TakeCompletion())
            return static_cast<BUFFER*>(sent->Token);
        return neverSent_.empty() ? nullptr : &std::exchange(neverSent_, neverSent_.subspan(1))[0];
    }

    bool HasLink() override
    {
        return !device_.Has(kFeatureStatus) ||
               device_.Config<uint16_t>(kStatusField) & kStatusLinkUp;
    }

    EFI_STATUS Send(Bytes frame) override
    {
        TRY(Require(device_.IsRunning(), EFI_DEVICE_ERROR));
        BUFFER* buffer = TRY(Require(TakeSendBuffer(), EFI_NOT_READY));
        ClearBytes(buffer, kHeaderSize + kShortestFrame);
        const size_t size = std::max(CopyBytes(buffer->Frame, frame), kShortestFrame);
        const Bytes toDevice[] = {BytesAt(buffer, kHeaderSize + size)};
        TRY(Require(sendQueue_->Add(toDevice, {}, buffer), EFI_DEVICE_ERROR));
        sendQueue_->Notify();
        return EFI_SUCCESS;
    }

    std::optional<Bytes> PeekFrame() override
    {
        if (!device_.IsRunning())
            return std::nullopt;
        if (!arrived_)
            arrived_ = receiveQueue_->TakeCompletion();
        if (!arrived_) {
            receiveQueue_->Notify();
            return std::nullopt;
        }
        const size_t written = std::min<size_t>(arrived_->Written, sizeof(BUFFER));
        return TailOf(BytesAt(arrived_->Token, written), kHeaderSize);
    }

    void DropFrame() override
    {
        OfferForReceiving(*static_cast<BUFFER*>(arrived_->Token));
        arrived_.reset();
        if (++returnedCount_ % kBuffersPerNotification == 0)
            receiveQueue_->Notify();
    }

    Pages memory_;
    virtio::Device device_;
    virtio::Queue* receiveQueue_ = nullptr;
    virtio::Queue* sendQueue_ = nullptr;
    std::span<BUFFER> neverSent_;
    std::optional<virtio::Queue::COMPLETION> arrived_;
    size_t returnedCount_ = 0;
};

} // namespace

EFI_STATUS InstallVirtioNicDriver()
{
    return ControllerDriver<VirtioNic>::Install();
}

} // namespace standin::network
