/*
 * Wraps one IP4 child so that a test can send, receive and change routes or groups with plain
 * values. Each transfer has a REQUEST that owns the event, the token and the buffers the token
 * points to, and that counts the event's signals. Sending makes a new request each time, while
 * receiving reuses a single one.
 */
#include "tests/support/ip4/ip4_user.h"

#include "base/record.h"
#include "network/netlib/fragments.h"

// receive_ points into requests_, so requests_ must stay declared before it.
Ip4User::Ip4User(EFI_HANDLE adapter, const EFI_IP4_CONFIG_DATA& config) : receive_(&NewRequest())
{
    auto child = ServiceChild<EFI_IP4_PROTOCOL>::Temporary(adapter);
    Configured = child.Status();
    if (child) {
        Child = std::move(*child);
        Configured = Child->Configure(Child.Get(), &config);
    }
}

Ip4User::REQUEST& Ip4User::NewRequest()
{
    // A list never moves its elements, so the pointers that the event and the token hold stay
    // valid as requests are added.
    REQUEST& request = requests_.emplace_back();
    request.Done = Event::OnSignal(Calling<&REQUEST::Count>(TPL_NOTIFY, request)).ValueOr({});
    request.Token = {request.Done.Get()};
    return request;
}

Ip4User::REQUEST& Ip4User::Prepare(uint32_t destination, std::vector<Octets> pieces, Octets options)
{
    REQUEST& request = NewRequest();
    request.Pieces = std::move(pieces);
    request.Options = std::move(options);
    request.Token.Packet.TxData = &request.Data;
    request.Data = {.DestinationAddress = Ipv4Address(destination),
                    .OptionsLength = static_cast<uint32_t>(request.Options.size()),
                    .OptionsBuffer = request.Options.data()};
    EFI_FRAGMENT_DATA* rows = request.Data.FragmentTable;
    for (Octets& piece : request.Pieces) {
        // The rows run on from Data into MoreRows, so that must stay right behind Data: four
        // pieces fill 1 + 3 rows.
        rows[request.Data.FragmentCount++] = {static_cast<uint32_t>(piece.size()), piece.data()};
        request.Data.TotalDataLength += piece.size();
    }
    return request;
}

EFI_STATUS Ip4User::Send(uint32_t destination, Octets payload, Octets options)
{
    REQUEST& request = Prepare(destination, {std::move(payload)}, std::move(options));
    TRY(Transmit(request));
    // A send that is still pending gives EFI_NOT_READY. Its request stays in the list, so a later
    // completion still finds its memory.
    return request.Outcome();
}

EFI_IP4_RECEIVE_DATA* Ip4User::Borrow()
{
    // Reset so that a signal seen below can only come from this receive.
    receive_->Signals = 0;
    if (IsError(Child->Receive(Child.Get(), &receive_->Token)))
        return nullptr;
    // No signal means that the token is still pending, so it is withdrawn to be free for the next
    // call.
    if (receive_->Signals == 0)
        Child->Cancel(Child.Get(), &receive_->Token);
    return receive_->Token.Packet.RxData;
}

std::vector<Octets> Ip4User::Drain()
{
    std::vector<Octets> all;
    while (const EFI_IP4_RECEIVE_DATA* received = Borrow()) {
        Octets& data = all.emplace_back();
        for (const EFI_FRAGMENT_DATA& fragment : FragmentsOf(*received))
            data.insert(data.end(), DataOf(fragment).begin(), DataOf(fragment).end());
        if (data.size() != received->DataLength)
            Fatal("received data of the wrong size");
        // Recycled only after the copy, as the fragments are the driver's to reuse from here on.
        gBootServices->SignalEvent(received->RecycleSignal);
    }
    return all;
}

EFI_STATUS Ip4User::Route(bool remove, uint32_t subnet, unsigned prefix, uint32_t gateway)
{
    const EFI_IP4_ROUTE_TABLE row = {Ipv4Address(subnet), Ipv4Address(PrefixMask(prefix)),
                                     Ipv4Address(gateway)};
    return Child->Routes(Child.Get(), remove, &row.SubnetAddress, &row.SubnetMask,
                         &row.GatewayAddress);
}

EFI_STATUS Ip4User::Group(bool join, uint32_t group)
{
    const EFI_IPv4_ADDRESS address = Ipv4Address(group);
    return Child->Groups(Child.Get(), join, &address);
}
