// Waiting for a network token by polling, which works at TPL_CALLBACK too.
#pragma once

#include "base/dxe/event.h"

// The event for a token, and whether it was signalled. It must stay where it was created.
class Completion {
public:
    Completion() = default;
    Completion(const Completion&) = delete;

    EFI_STATUS Create()
    {
        event_ = TRY(Event::OnSignal(Calling<&Completion::MarkDone>(TPL_NOTIFY, *this)));
        return EFI_SUCCESS;
    }

    // Forgets the last completion, and gives the event to put into the next token.
    EFI_EVENT Arm()
    {
        done_ = false;
        return event_.Get();
    }

    bool IsDone() const { return done_; }

    // False when `timeout` came first. The token is then still pending, and must be cancelled.
    template <typename PROTOCOL>
    bool Await(PROTOCOL* protocol, const Event* timeout = nullptr) const
    {
        while (!done_ && !(timeout && timeout->IsSignalled()))
            protocol->Poll(protocol);
        return done_;
    }

private:
    void MarkDone() { done_ = true; }

    Event event_;
    volatile bool done_ = false;
};
