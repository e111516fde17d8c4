// The turn between a test and firmware that runs on a thread of its own: only one of them runs at
// a time, and each waits until the other hands the turn over. The firmware has it first.
#pragma once

#include <condition_variable>
#include <mutex>

class FirmwareTurns {
public:
    void Give(bool toFirmware)
    {
        const std::lock_guard lock(mutex_);
        firmwaresTurn_ = toFirmware;
        turnChanged_.notify_all();
    }

    void Await(bool ofFirmware)
    {
        std::unique_lock lock(mutex_);
        turnChanged_.wait(lock, [&] { return firmwaresTurn_ == ofFirmware; });
    }

private:
    std::mutex mutex_;
    std::condition_variable turnChanged_;
    bool firmwaresTurn_ = true;
};
