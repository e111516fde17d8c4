#include "tests/unit/pei/foundation/foundation_test.h"
#include "uefi/ppi/delayed_dispatch.h"

namespace {

constexpr uint32_t kSecond = 1'000'000;

const EFI_DELAYED_DISPATCH_PPI* Ppi()
{
    return LocatePpi<EFI_DELAYED_DISPATCH_PPI>();
}

EFI_STATUS Register(EFI_DELAYED_DISPATCH_FUNCTION function, char letter, uint32_t delay,
                    const EFI_GUID& group = {})
{
    return Ppi()->Register(Ppi(), function, letter, &group, delay);
}

void Say(uint64_t* letter, uint32_t* /*newDelay*/)
{
    PeiFoundation::Self().Says(static_cast<char>(*letter))();
}

void AlwaysRearm(uint64_t* /*context*/, uint32_t* newDelay)
{
    *newDelay = kSecond / 10;
}

} // namespace

TEST_F(PeiFoundation, WaitsPastTheTimersWrapForADelayedFunctionAndRunsItsDependant)
{
    Run({Peim(Says('b'), {NameOf('a')}), Peim([] { Register(Say, 'a', 5 * kSecond); }),
         MemoryPeim()});
    EXPECT_EQ(Trace, "ab");
    EXPECT_NEAR(Seconds(), 5.05, 0.05);
}

TEST_F(PeiFoundation, DropsAFunctionThatAlwaysRearmsAfterTenSeconds)
{
    // Whoever waits for it: the dispatcher, a PEIM, or the end of the phase.
    const std::function<void()> waits[] = {
        [] {},
        [] { Ppi()->WaitOnEvent(Ppi(), NameOf(1)); },
        [] { ThePeiMachine().Install(gEndOfPeiPhasePpiGuid); },
    };
    for (const auto& wait : waits) {
        PeiMachine machine;
        EXPECT_TRUE(machine.Boot(Volume({machine.Peim([&] {
            Register(AlwaysRearm, 0, 1, NameOf(1));
            wait();
        })})));
        EXPECT_EQ(machine.Errors, std::vector<uint32_t>{0x03020006});
        EXPECT_NEAR(machine.Seconds(), 10.05, 0.05);
    }
}

TEST_F(PeiFoundation, NeverReentersADelayedFunction)
{
    static constexpr auto kNests = [](uint64_t* letter, uint32_t* newDelay) {
        Self().Trace += '(';
        Register(Say, static_cast<char>(*letter), 0);
        Self().Trace += ')';
        *newDelay = ++*letter == 'b' ? 1 : 0;
    };
    Run({Peim([&] {
        Register(Say, 'z', kSecond);
        Register(kNests, 'a', 0, NameOf(1));
        EXPECT_EQ(Ppi()->WaitOnEvent(Ppi(), NameOf(1)), EFI_SUCCESS);
        Trace += '.';
    })});
    EXPECT_EQ(Trace, "(a)(b).z");
}

TEST_F(PeiFoundation, LimitsTheDelayedFunctions)
{
    Run({Peim([] {
        EXPECT_EQ(Register(Say, '!', 5 * kSecond + 1), EFI_INVALID_PARAMETER);
        for (char letter = '1'; letter <= '9'; letter++)
            EXPECT_EQ(Register(Say, letter, kSecond / 10 * (letter - '0')),
                      letter < '9' ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES);
        EXPECT_EQ(Ppi()->WaitOnEvent(Ppi(), {}), EFI_UNSUPPORTED);
    })});
    EXPECT_EQ(Trace, "12345678");
}
