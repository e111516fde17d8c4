// A user of Ip4Driver, with a child of its own.
#pragma once

#include <list>

#include "network/netlib/service_child.h"
#include "tests/support/ip4/scripted_adapter.h"
#include "uefi/protocol/ip4.h"

class Ip4User {
public:
    // Whether that worked is in Configured.
    Ip4User(EFI_HANDLE adapter, const EFI_IP4_CONFIG_DATA& config);
    ~Ip4User() { Child.Destroy(); }

    ServiceChild<EFI_IP4_PROTOCOL> Child;
    EFI_STATUS Configured;

    // A token with all that it points to.
    struct REQUEST {
        Event Done;
        size_t Signals = 0;
        EFI_IP4_COMPLETION_TOKEN Token;
        std::vector<Octets> Pieces;
        Octets Options;
        EFI_IP4_TRANSMIT_DATA Data;
        EFI_FRAGMENT_DATA MoreRows[3];

        void Count() { Signals++; }

        // EFI_NOT_READY until the token is signalled.
        EFI_STATUS Outcome() const { return Signals == 1 ? Token.Status : EFI_NOT_READY; }
    };

    // They last as long as the user. Prepare takes at most four pieces.
    REQUEST& NewRequest();
    REQUEST& Prepare(uint32_t destination, std::vector<Octets> pieces, Octets options = {});

    EFI_STATUS Transmit(REQUEST& request) { return Child->Transmit(Child.Get(), &request.Token); }

    // Transmit's error, or else the token's outcome so far.
    EFI_STATUS Send(uint32_t destination, Octets payload = {1, 2, 3}, Octets options = {});

    // The next datagram that has arrived, to be recycled by the caller; or null.
    EFI_IP4_RECEIVE_DATA* Borrow();
    EFI_STATUS LastReceiveStatus() const { return receive_->Token.Status; }

    // The data of all that have arrived.
    std::vector<Octets> Drain();

    EFI_STATUS Route(bool remove, uint32_t subnet, unsigned prefix, uint32_t gateway);
    EFI_STATUS Group(bool join, uint32_t group);

private:
    std::list<REQUEST> requests_;
    REQUEST* receive_;
};
