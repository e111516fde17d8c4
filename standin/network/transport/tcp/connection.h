// A TCP connection that this machine opens, and ends by a reset.
#pragma once

#include "standin/network/transport/tcp/receiver.h"
#include "standin/network/transport/tcp/sender.h"
#include "uefi/protocol/tcp.h"

namespace standin::transport {

// What the channel's one alarm is for when it rings.
enum class ALARM_KIND : uint8_t {
    None,           // it is no longer wanted
    Handshake,      // the SYN goes again
    Retransmission, // all from the oldest unacknowledged byte goes again
    TailProbe,      // the last segment goes again, well before the time-out
    Repeat,         // the last acknowledgement goes again
};

struct TCP_ALARM {
    ALARM_KIND Kind = ALARM_KIND::None;
    uint32_t Wait = 0; // in milliseconds, from when it was set
};

class Connection final : public Listener {
public:
    class Client : public Reader {
    public:
        // Data may have arrived, room may have come free, or the state may have changed.
        virtual void OnProgress() = 0;

    protected:
        ~Client() = default;
    };

    // How long to go on trying.
    struct PATIENCE {
        uint32_t ConnectTime = 75 * kSecond;
        uint32_t Retransmissions = 12;
    };

    explicit Connection(Client& client) : client_(client) {}
    ~Connection() { Abort(); }

    // Takes a channel that has this connection as its listener, or none; aborts what went before.
    void Use(PoolPtr<Channel> channel);
    Channel* GetChannel() const { return channel_.get(); }

    EFI_STATUS Connect(SEQUENCE initial, PATIENCE patience);
    void Abort() { End(EFI_ABORTED); }

    // Closed, SynSent, Established, or CloseWait once the peer has finished.
    EFI_TCP_CONNECTION_STATE State() const { return state_; }
    bool IsOpen() const { return state_ == TcpStateEstablished || state_ == TcpStateCloseWait; }

    // Why it is closed.
    EFI_STATUS Failure() const { return failure_; }

    // Success while there is data or more may come, and EFI_CONNECTION_FIN behind the last byte.
    EFI_STATUS ReadStatus() const;
    bool HasUnread() const { return receiver_.Unread() > 0; }

    // Offers the client what it has not taken yet.
    void Deliver();

    // Only while it is open. Gives the number of bytes that there was room for.
    size_t Queue(Bytes data) { return sender_.Queue(data); }

    // Sends what is queued, as far as the windows allow, and any acknowledgement that is due.
    void Flush();

    void OnArrival(Bytes bytes) override;
    void OnAlarm() override;
    void OnLull() override;

private:
    void AnswerHandshake(const SEGMENT& segment);
    void Establish(const SEGMENT& segment);
    void AnswerReset(const SEGMENT& segment);
    void TakeAcknowledgement(const SEGMENT& segment);
    void TakeData(const SEGMENT& segment);
    EFI_STATUS SendSyn();
    void SendData(RANGE range);
    void SendAcknowledgement();
    SEGMENT Acknowledging(SEQUENCE sequence);
    EFI_STATUS Send(const SEGMENT& segment, Bytes moreData = {});
    SEQUENCE Expected() const;
    uint32_t Window() const;
    uint32_t LargestWindow() const;
    void RepeatHandshake(uint32_t waited);
    void ProbeTail();
    void Retransmit();
    void SetAlarm(TCP_ALARM alarm);
    void AwaitHandshake();
    void AwaitAcknowledgement();
    void AwaitMoreData();
    void End(EFI_STATUS reason);

    Client& client_;
    PoolPtr<Channel> channel_;
    EFI_TCP_CONNECTION_STATE state_ = TcpStateClosed;
    EFI_STATUS failure_ = EFI_NOT_STARTED;
    PATIENCE patience_;
    SEQUENCE initial_ = {};
    SYN_OPTIONS peer_;
    Receiver receiver_;
    Sender sender_;

    // What the peer was last told.
    SEQUENCE acknowledged_ = {};
    SEQUENCE windowEnd_ = {};
    bool owesAcknowledgement_ = false;
    bool hasReceived_ = false; // data, since the last batch

    TCP_ALARM alarm_;
    uint32_t timeout_ = 0;
    uint32_t timeouts_ = 0;  // since the peer last made progress
    bool hasProbed_ = false; // likewise
};

} // namespace standin::transport
