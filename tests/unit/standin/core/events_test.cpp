#include <functional>
#include <gtest/gtest.h>

#include "base/dxe/tpl.h"
#include "tests/support/firmware/firmware.h"

namespace {

constexpr EFI_GUID kGroup = "0b5e1c77-3f42-4d8a-9a16-c2d7e4f08b53"_guid;

class CoreEvents : public testing::Test, public Firmware {
protected:
    NOTIFICATION Doing(EFI_TPL tpl, std::function<void()> action)
    {
        return {tpl,
                [](EFI_EVENT, void* context) { (*static_cast<std::function<void()>*>(context))(); },
                &actions_.emplace_back(std::move(action))};
    }

    NOTIFICATION Logging(EFI_TPL tpl, char letter)
    {
        return Doing(tpl, [=, this] { Log += CurrentTpl() == tpl ? letter : '?'; });
    }

    std::string Log;

private:
    std::list<std::function<void()>> actions_;
};

TEST_F(CoreEvents, NotificationsRunOnceByPriorityThenInOrderUnlessClosed)
{
    const Event a = *Event::OnSignal(Logging(TPL_CALLBACK, 'a'));
    const Event b = *Event::OnSignal(Logging(TPL_CALLBACK, 'b'));
    const Event urgent = *Event::OnSignal(Logging(TPL_NOTIFY, 'U'));
    Event closed = *Event::OnSignal(Logging(TPL_NOTIFY, 'x'));

    gBootServices->RaiseTPL(TPL_NOTIFY);
    for (EFI_EVENT event : {b.Get(), closed.Get(), a.Get(), b.Get(), urgent.Get()})
        gBootServices->SignalEvent(event);
    closed.Close();
    EXPECT_EQ(Log, "");
    gBootServices->RestoreTPL(TPL_CALLBACK);
    EXPECT_EQ(Log, "U");
    gBootServices->RestoreTPL(TPL_APPLICATION);
    EXPECT_EQ(Log, "Uba");
}

TEST_F(CoreEvents, AMemberOfAGroupMayCloseItselfAndTheOthers)
{
    Event members[3];
    for (Event& member : members) {
        member = *Event::InGroup(kGroup, Doing(TPL_CALLBACK, [&] {
                                     Log += 'm';
                                     for (Event& other : members)
                                         other.Close();
                                 }));
    }
    const Event bystander = *Event::InGroup(kGroup, Logging(TPL_NOTIFY, 'b'));
    EXPECT_EQ(bystander.Signal(), EFI_SUCCESS);
    EXPECT_EQ(Log, "bm");
}

TEST_F(CoreEvents, TimersKeepTimeDuringAStallAtALowerPriority)
{
    const Event tick = *Event::Timer(Logging(TPL_NOTIFY, 't'));
    const Event once = *Event::Timer(Logging(TPL_NOTIFY, 'O'));
    const Event held = *Event::Timer(Logging(TPL_CALLBACK, 'h'));
    const Event never = *Event::Timer(Logging(TPL_NOTIFY, 'x'));
    tick.SignalEvery(10 * kTimerMillisecond);
    held.SignalEvery(kTimerMillisecond);
    once.SignalAfter(kTimerSecond);
    once.SignalAfter(25 * kTimerMillisecond);
    never.SignalEvery(UINT64_MAX);
    {
        const RaisedTpl raised(TPL_CALLBACK);
        Advance(45 * kTimerMillisecond);
        tick.CancelTimer();
        held.CancelTimer();
    }
    Advance(2 * kTimerSecond);
    EXPECT_EQ(Log, "ttOtth");
}

TEST_F(CoreEvents, AWaitAsksItsEventsUntilOneIsSignalledAndClearsIt)
{
    int asked = 0;
    Event polled;
    polled = *Event::Create(EVT_NOTIFY_WAIT, Doing(TPL_NOTIFY, [&] {
                                if (++asked == 3)
                                    polled.Signal();
                            }));
    const uint64_t start = Now();
    const Event timeout = *Event::Timeout(kTimerSecond);

    EXPECT_EQ(*WaitForAny({timeout.Get(), polled.Get()}), 1U);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(*WaitForAny({polled.Get(), timeout.Get()}), 1U);
    EXPECT_NEAR(Now() - start, kTimerSecond, kTimerMillisecond);
    EXPECT_FALSE(timeout.IsSignalled());

    const RaisedTpl raised(TPL_CALLBACK);
    EXPECT_EQ(WaitForAny({timeout.Get()}).Status(), EFI_UNSUPPORTED);
}

TEST_F(CoreEvents, OnlyMeaningfulTypesAreCreated)
{
    const NOTIFICATION notification = Logging(TPL_CALLBACK, 'n');
    EXPECT_TRUE(Event::Create(EVT_RUNTIME | EVT_NOTIFY_SIGNAL, notification));
    EXPECT_FALSE(Event::Create(EVT_NOTIFY_WAIT | EVT_NOTIFY_SIGNAL, notification));
    EXPECT_FALSE(Event::Create(EVT_NOTIFY_SIGNAL));
    EXPECT_FALSE(Event::OnSignal(Logging(TPL_HIGH_LEVEL + 1, 'n')));
    EXPECT_EQ(Event::Create(0)->SignalAfter(1), EFI_INVALID_PARAMETER);
}

TEST_F(CoreEvents, BootServicesEndOnlyWithTheCurrentMapKey)
{
    const auto mapKey = [] {
        std::vector<EFI_MEMORY_DESCRIPTOR> map(256);
        size_t size = std::span(map).size_bytes();
        size_t key = 0;
        EXPECT_EQ(gBootServices->GetMemoryMap(&size, map.data(), &key, nullptr, nullptr),
                  EFI_SUCCESS);
        return key;
    };
    const Event tick = *Event::Timer(Logging(TPL_NOTIFY, 't'));
    const Event before =
        *Event::InGroup(gBeforeExitBootServicesGroupGuid, Logging(TPL_CALLBACK, 'b'));
    Pages freedAtExit;
    const Event exit = *Event::Create(EVT_SIGNAL_EXIT_BOOT_SERVICES, Doing(TPL_CALLBACK, [&] {
                                          Log += 'E';
                                          freedAtExit = {};
                                      }));

    const size_t stale = mapKey();
    freedAtExit = Pages::Allocate(1);
    EXPECT_EQ(gBootServices->ExitBootServices(gImageHandle, stale), EFI_INVALID_PARAMETER);
    tick.SignalEvery(kTimerMillisecond);
    EXPECT_EQ(gBootServices->ExitBootServices(gImageHandle, mapKey()), EFI_SUCCESS);
    Advance(10 * kTimerMillisecond);
    EXPECT_EQ(Log, "bE");
    EXPECT_EQ(gSystemTable->BootServices, nullptr);
}

} // namespace
