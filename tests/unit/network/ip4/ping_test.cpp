// The shell's ping over the driver, with the turns that a network can take while it waits.
#include <functional>

#include "tests/unit/network/ip4/ip4_test.h"

namespace {

class Ping : public Ip4StaticTest {
protected:
    Ping()
    {
        watch_ = *Event::Timer(Calling<&Ping::WatchFirstSend>(TPL_CALLBACK, *this));
        watch_.SignalEvery(kTimerMillisecond);
    }

    // Runs the line in a shell of its own, and checks what it printed.
    void ExpectShown(std::u16string_view line, std::initializer_list<const char*> expected)
    {
        nic.Sent.clear();
        EXPECT_TRUE(
            Start("Shell", u"shell -nonest -nomap -nostartup -exit " + std::u16string(line)));
        const std::string shown = Console();
        for (const char* text : expected)
            EXPECT_NE(shown.find(text), std::string::npos) << text << " is not in:\n" << shown;
    }

    void AnswerFirstRequest()
    {
        Octets echo(nic.Sent.front().Data.begin() + sizeof(EFI_IP4_HEADER),
                    nic.Sent.front().Data.end());
        echo[0] = 0;
        nic.Inject(WIRE{.From = kHost, .Protocol = kProtocolIcmp, .Payload = Summed(echo)});
    }

    // Runs once, at TPL_CALLBACK, as soon as the first frame has gone.
    std::function<void()> onceSending;

private:
    void WatchFirstSend()
    {
        if (!nic.Sent.empty() && onceSending)
            std::exchange(onceSending, nullptr)();
    }

    Event watch_;
};

// The instance then refuses to send, and to cancel what it holds.
TEST_F(Ping, ARequestThatCannotBeSentCountsAsLost)
{
    onceSending = [this] { Set(Ip4Config2DataTypeManualAddress, {}); };
    ExpectShown(u"ping -n 3 -s 192.168.77.2 192.168.77.1",
                {"sequence 2 did not complete", "sequence 3 did not complete", "sequence 1 timeout",
                 "3 packets transmitted, 0 received"});
}

// In both, ping is done with a request while the driver still holds its token: waiting for the
// neighbour's hardware address, or for the adapter to finish sending. The token must outlast that.
TEST_F(Ping, ARequestIsKeptUntilTheDriverGivesItsTokenBack)
{
    nic.Slow.insert(kNeighbour);
    ExpectShown(u"ping -n 2 -s 192.168.77.2 192.168.77.9",
                {"sequence 1 timeout", "sequence 2 timeout", "2 packets transmitted, 0 received"});

    nic.HoldSends = true;
    onceSending = [this] { AnswerFirstRequest(); };
    ExpectShown(u"ping -n 1 -s 192.168.77.2 192.168.77.1",
                {"16 bytes from 192.168.77.1", "1 packets transmitted, 1 received"});
}

} // namespace
