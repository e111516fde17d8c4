// What a real peer does not do on demand: shut its window, fall silent, and forge resets.
#include <gtest/gtest.h>

#include "standin/network/transport/tcp/connection.h"
#include "tests/support/firmware/firmware.h"

using namespace standin::transport;

namespace {

using Data = std::vector<uint8_t>;

// Both streams wrap almost at once.
constexpr SEQUENCE kOurs = {UINT32_MAX - 5};
constexpr SEQUENCE kTheirs = {UINT32_MAX - 9};

struct RECORDING_CHANNEL final : Channel {
    using Channel::Channel;
    size_t Capacity() const override { return 1480; }
    bool HasLink() const override { return true; }
    void SetAlarm(uint32_t milliseconds) override { Alarm = milliseconds; }
    void Poll() override {}
    EFI_HANDLE IpHandle() const override { return nullptr; }

    EFI_STATUS Send(std::initializer_list<Bytes> pieces) override
    {
        Data& segment = Sent.emplace_back();
        for (const Bytes piece : pieces)
            segment.insert(segment.end(), piece.begin(), piece.end());
        return EFI_SUCCESS;
    }

    std::vector<Data> Sent;
    uint32_t Alarm = 0;
};

class TcpConnection : public testing::Test, public Firmware, private Connection::Client {
protected:
    TcpConnection() { Connect(false); }

    // Anew, with a peer that says whether it takes selective acknowledgements.
    void Connect(bool takesSack)
    {
        uint8_t options[kMostOptionBytes];
        Tcp.Use(PoolNew<RECORDING_CHANNEL>(CHANNEL_SETTINGS{}, Tcp));
        EXPECT_EQ(Tcp.Connect({kOurs.Value - 1}, {.Retransmissions = 2}), EFI_SUCCESS);
        Arrive({{kTheirs.Value - 1},
                kOurs,
                kSyn | kAck,
                0,
                takesSack ? WriteSynOptions(options, 1460, 0) : Bytes()});
    }

    // One of several that arrive together.
    void Receive(const SEGMENT& segment)
    {
        Data bytes(sizeof(TCP_HEADER) + segment.Options.size() + segment.Data.size());
        ByteWriter(bytes).Write(HeaderOf(segment)).Write(segment.Options).Write(segment.Data);
        Tcp.OnArrival(bytes);
    }

    void Arrive(const SEGMENT& segment)
    {
        Receive(segment);
        Tcp.OnLull();
    }

    void TimeOut()
    {
        Tcp.OnAlarm();
        Tcp.OnLull();
    }

    RECORDING_CHANNEL& Wire() const { return *static_cast<RECORDING_CHANNEL*>(Tcp.GetChannel()); }
    SEGMENT LastSent() const { return *ParseSegment(Wire().Sent.back()); }

    size_t Take(Bytes data) override { return IsReading ? data.size() : 0; }
    void OnProgress() override {}

    bool IsReading = false;
    Connection Tcp{*this};
};

// Unanswered, the SYN goes again after twice the wait each time, until the time to connect is up.
// The alarm of a handshake that was answered rings for nothing.
TEST_F(TcpConnection, GivesUpConnectingOnceItsTimeIsUp)
{
    const size_t sent = Wire().Sent.size();
    TimeOut();
    EXPECT_EQ(Wire().Sent.size(), sent);
    EXPECT_TRUE(Tcp.IsOpen());

    Tcp.Use(PoolNew<RECORDING_CHANNEL>(CHANNEL_SETTINGS{}, Tcp));
    ASSERT_EQ(Tcp.Connect(kOurs, {.ConnectTime = 3500}), EFI_SUCCESS);
    for (const uint32_t wait : {1000, 2000, 500}) {
        EXPECT_EQ(Wire().Alarm, wait);
        ASSERT_EQ(Wire().Sent.size(), 1U);
        EXPECT_EQ(LastSent().Flags, kSyn);
        Wire().Sent.clear();
        TimeOut();
    }
    EXPECT_TRUE(Wire().Sent.empty());
    EXPECT_EQ(Tcp.State(), TcpStateClosed);
    EXPECT_EQ(Tcp.Failure(), EFI_TIMEOUT);
}

TEST_F(TcpConnection, ProbesAShutWindowForAsLongAsThePeerAnswers)
{
    Tcp.Queue(Data(100));
    Tcp.Flush();
    EXPECT_TRUE(LastSent().Data.empty());
    for (int probe = 0; probe < 5; probe++) {
        TimeOut();
        EXPECT_EQ(LastSent().Data.size(), 1U);
        Arrive({kTheirs, kOurs, kAck, 0});
    }

    Arrive({kTheirs, kOurs, kAck, 1000});
    EXPECT_EQ(LastSent().Sequence, kOurs);
    EXPECT_EQ(LastSent().Data.size(), 100U);

    // The alarm set while the window was shut rings as a time-out, and no probe follows one.
    TimeOut();
    TimeOut();
    EXPECT_TRUE(Tcp.IsOpen());
    TimeOut();
    EXPECT_EQ(Tcp.ReadStatus(), EFI_TIMEOUT);
}

// A lost last segment draws no duplicate acknowledgements; it must not wait for the time-out.
TEST_F(TcpConnection, ResendsALostLastSegmentLongBeforeItsTimeOut)
{
    constexpr uint32_t kTimeout = 200;
    Arrive({kTheirs, kOurs, kAck, UINT16_MAX});
    Tcp.Queue(Data(100));
    Tcp.Flush();
    EXPECT_LT(Wire().Alarm, kTimeout / 4);
    TimeOut();
    EXPECT_EQ(LastSent().Sequence, kOurs);
    EXPECT_EQ(LastSent().Data.size(), 100U);
    EXPECT_GE(Wire().Alarm, kTimeout);

    // The tail of several segments, after the peer has had the first of them.
    Tcp.Queue(Data(2000));
    Tcp.Flush();
    Arrive({kTheirs, kOurs + 600, kAck, UINT16_MAX});
    EXPECT_LT(Wire().Alarm, kTimeout / 4);
    const size_t sent = Wire().Sent.size();
    TimeOut();
    ASSERT_EQ(Wire().Sent.size(), sent + 1);
    EXPECT_EQ(LastSent().Sequence + LastSent().Data.size(), kOurs + 2100);

    // The probe went unanswered: the time-out starts again from the oldest byte.
    TimeOut();
    EXPECT_EQ(LastSent().Sequence, kOurs + 600);
}

// Until all that was sent before a time-out is acknowledged, what the time-out resends is no tail.
TEST_F(TcpConnection, ProbesNoTailWhileATimeOutIsRecoveredFrom)
{
    constexpr uint32_t kTimeout = 200;
    Arrive({kTheirs, kOurs, kAck, UINT16_MAX});
    Tcp.Queue(Data(1000));
    Tcp.Flush();
    TimeOut(); // the probe
    TimeOut();
    ASSERT_EQ(LastSent().Sequence, kOurs);
    ASSERT_LT(LastSent().Data.size(), 1000U);

    Arrive({kTheirs, kOurs + LastSent().Data.size(), kAck, UINT16_MAX});
    EXPECT_EQ(LastSent().Sequence + LastSent().Data.size(), kOurs + 1000);
    EXPECT_GE(Wire().Alarm, kTimeout);

    Arrive({kTheirs, kOurs + 1000, kAck, UINT16_MAX});
    Tcp.Queue(Data(100));
    Tcp.Flush();
    EXPECT_LT(Wire().Alarm, kTimeout / 4);
}

TEST_F(TcpConnection, ShutsItsWindowOnASlowReaderAndSaysWhenItOpens)
{
    const Data piece(1000);
    for (size_t offset = 0; offset < Receiver::kSize + piece.size(); offset += piece.size())
        Arrive({kTheirs + offset, kOurs, kAck, 0, {}, piece});
    EXPECT_EQ(LastSent().Acknowledged, kTheirs + Receiver::kSize);
    EXPECT_EQ(LastSent().Window, 0);

    IsReading = true;
    Tcp.Deliver();
    EXPECT_EQ(LastSent().Window, UINT16_MAX);
}

// Behind a lost segment, the peer learns of each later one at once (RFC 5681), unless it takes
// SACK: then it learns as much from an acknowledgement where the islands change and one for the
// batch.
TEST_F(TcpConnection, AcknowledgesALossAndItsRepairAtOnce)
{
    constexpr size_t kPiece = 1000;
    const Data piece(kPiece);
    const std::pair<bool, size_t> cases[] = {{false, 8}, {true, 2}};
    for (const auto& [takesSack, acknowledgements] : cases) {
        Connect(takesSack);
        IsReading = true;
        const size_t before = Wire().Sent.size();
        for (const size_t number : {0, 2, 3, 4, 5, 6, 7, 8, 9})
            Receive({kTheirs + number * kPiece, kOurs, kAck, UINT16_MAX, {}, piece});
        Tcp.OnLull();
        EXPECT_EQ(Wire().Sent.size() - before, acknowledgements) << takesSack;
        EXPECT_EQ(LastSent().Acknowledged, kTheirs + kPiece);
        uint8_t sack[kMostOptionBytes];
        const RANGE island = {kTheirs + 2 * kPiece, kTheirs + 10 * kPiece};
        EXPECT_TRUE(BytesEqual(LastSent().Options,
                               takesSack ? WriteSackOption(sack, {&island, 1}) : Bytes()));

        Receive({kTheirs + kPiece, kOurs, kAck, UINT16_MAX, {}, piece});
        EXPECT_EQ(LastSent().Acknowledged, kTheirs + 10 * kPiece);
        Tcp.OnLull();
    }
}

// The peer may have lost the acknowledgement of all that it could send. Then only its time-out
// would end the silence, unless this says it again, once.
TEST_F(TcpConnection, RepeatsItsAcknowledgementWhenThePeerFallsSilent)
{
    constexpr uint32_t kTimeout = 200;
    IsReading = true;
    Arrive({kTheirs, kOurs, kAck, UINT16_MAX, {}, Data(1000)});
    const size_t sent = Wire().Sent.size();
    EXPECT_LT(Wire().Alarm, kTimeout / 4);
    for (int silence = 0; silence < 4; silence++)
        TimeOut();
    ASSERT_EQ(Wire().Sent.size(), sent + 1);
    EXPECT_EQ(LastSent().Acknowledged, kTheirs + 1000);
    EXPECT_TRUE(Tcp.IsOpen());

    // Data to send takes the alarm over.
    Arrive({kTheirs + 1000, kOurs, kAck, UINT16_MAX, {}, Data(1000)});
    Tcp.Queue(Data(100));
    Tcp.Flush();
    TimeOut();
    EXPECT_EQ(LastSent().Data.size(), 100U);
}

TEST_F(TcpConnection, BelievesOnlyAResetThatIsExact)
{
    Arrive({kTheirs + 1, {}, kReset});
    EXPECT_TRUE(Tcp.IsOpen());
    Arrive({kTheirs, {}, kReset});
    EXPECT_EQ(Tcp.ReadStatus(), EFI_CONNECTION_RESET);
}

} // namespace
