// Asking over UDP and waiting for the answers.
#pragma once

#include "base/function_ref.h"
#include "standin/network/transport/channel.h"

namespace standin::transport {

class Exchange final : private Listener {
public:
    // Says EFI_NOT_READY to go on waiting; anything else ends the wait, and is its result.
    using Judge = FunctionRef<EFI_STATUS(Bytes answer)>;

    explicit Exchange(const RaisedTpl& raised) : raised_(raised) {}

    EFI_STATUS Open(const ADAPTER& adapter, const STATION& station, const PEER& peer)
    {
        channel_ = TRY(OpenChannel(adapter, {kProtocolUdp, station, peer}, *this));
        return Require(channel_->HasLink(), EFI_NO_MEDIA);
    }

    // EFI_TIMEOUT when no answer ended the wait.
    EFI_STATUS Ask(Bytes question, uint32_t milliseconds, Judge judge)
    {
        TRY(channel_->Send({question}));
        channel_->SetAlarm(milliseconds);
        judge_ = &judge;
        channel_->PollUntil(raised_, [this] { return !judge_; });
        return outcome_;
    }

private:
    void OnArrival(Bytes bytes) override
    {
        if (judge_)
            Conclude((*judge_)(bytes));
    }

    void OnAlarm() override
    {
        if (judge_)
            Conclude(EFI_TIMEOUT);
    }

    void Conclude(EFI_STATUS outcome)
    {
        outcome_ = outcome;
        if (outcome != EFI_NOT_READY)
            judge_ = nullptr;
    }

    const RaisedTpl& raised_;
    PoolPtr<Channel> channel_;
    const Judge* judge_ = nullptr;
    EFI_STATUS outcome_ = EFI_NOT_READY;
};

} // namespace standin::transport
