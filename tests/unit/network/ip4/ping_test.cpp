// The shell's ping over the driver, whose instance loses its address halfway. No echo is answered.
#include "tests/unit/network/ip4/ip4_test.h"

namespace {

class Ping : public Ip4StaticTest {
protected:
    Ping()
    {
        watch_ = *Event::Timer(Calling<&Ping::UnsetAddressOnceSending>(TPL_CALLBACK, *this));
        watch_.SignalEvery(kTimerMillisecond);
    }

    // Runs the line in a shell of its own, and gives what it printed.
    std::string Run(std::u16string_view line)
    {
        nic.Sent.clear();
        EXPECT_TRUE(
            Start("Shell", u"shell -nonest -nomap -nostartup -exit " + std::u16string(line)));
        return Console();
    }

private:
    void UnsetAddressOnceSending()
    {
        if (!nic.Sent.empty() && !std::exchange(unset_, true))
            Set(Ip4Config2DataTypeManualAddress, {});
    }

    Event watch_;
    bool unset_ = false;
};

// The instance then refuses to send, and to cancel what it holds.
TEST_F(Ping, ARequestThatCannotBeSentCountsAsLost)
{
    const std::string shown = Run(u"ping -n 3 -s 192.168.77.2 192.168.77.1");
    for (const char* line : {"sequence 2 did not complete", "sequence 3 did not complete",
                             "sequence 1 timeout", "3 packets transmitted, 0 received"})
        EXPECT_NE(shown.find(line), std::string::npos) << line << " is not in:\n" << shown;
}

} // namespace
