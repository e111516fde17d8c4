// The link addresses of neighbours, and the packets that wait for one.
#pragma once

#include "base/array.h"
#include "base/function_ref.h"
#include "standin/network/ip6/wire.h"

namespace standin::ip6 {

class Neighbors {
public:
    // Asks for a neighbour's link address. It must not call back.
    using Solicit = FunctionRef<void(const ADDRESS& target)>;

    explicit Neighbors(Link& link) : link_(link) {}

    EFI_STATUS Send(const ADDRESS& neighbor, Array<uint8_t> packet, Solicit solicit);

    bool Knows(const ADDRESS& ip) const { return Find(ip); }

    // Without a link address it confirms the one that is known.
    void Learn(const ADDRESS& ip, std::optional<MAC> mac);

    void Tick(Solicit solicit);

private:
    struct ENTRY {
        ADDRESS Ip;
        std::optional<MAC> Mac;
        uint32_t TrustedTicks; // after them the next packet is sent along with a question
        uint32_t AskingTicks;
        Array<Array<uint8_t>> Waiting;
    };

    ENTRY* Find(const ADDRESS& ip) const;
    ENTRY* FindOrAdd(const ADDRESS& ip);

    Link& link_;
    Array<ENTRY> entries_; // the oldest first
};

} // namespace standin::ip6
