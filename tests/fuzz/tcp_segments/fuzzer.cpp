// Plays a peer to a connection. The input is a run of counted records: a segment, or if it is
// empty, a time-out. Each segment is given the stream's true bytes, which must come out in order.
#include <vector>

#include "standin/network/transport/tcp/connection.h"
#include "tests/support/fake_firmware.h"

using namespace standin::transport;

namespace {

uint8_t StreamByte(SEQUENCE place)
{
    // The byte depends on the sequence number alone, so sender and checker agree without sharing a
    // buffer. As 251 is not a power of two, data misplaced by 256 shows: place 0 gives 0, place
    // 256 gives 5.
    return place.Value % 251;
}

// Accepts and drops whatever is sent. Alarms are ignored too, since an empty record in the input
// plays the time-out.
struct SILENT_CHANNEL final : Channel {
    using Channel::Channel;
    size_t Capacity() const override { return 1480; }
    bool HasLink() const override { return true; }
    EFI_STATUS Send(std::initializer_list<Bytes>) override { return EFI_SUCCESS; }
    void SetAlarm(uint32_t) override {}
    void Poll() override {}
    EFI_HANDLE IpHandle() const override { return nullptr; }
};

struct CHECKING_CLIENT final : Connection::Client {
    size_t Take(Bytes data) override
    {
        // Takes no more than the appetite, so the connection must cope with a slow reader. With an
        // appetite of 3 and 10 bytes offered, it checks 3, returns 3 and then takes nothing until
        // the next record.
        data = data.first(std::min(data.size(), Appetite));
        for (const uint8_t byte : data) {
            if (byte != StreamByte(Next))
                __builtin_trap();
            Next += 1;
        }
        Appetite -= data.size();
        return data.size();
    }
    void OnProgress() override {}

    // The sequence number of the next byte due. A byte lost, repeated or out of order fails the
    // comparison in Take.
    SEQUENCE Next = {};
    size_t Appetite = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FakeFirmware firmware;
    CHECKING_CLIENT client;
    Connection connection(client);
    connection.Use(PoolNew<SILENT_CHANNEL>(CHANNEL_SETTINGS{}, connection));
    connection.Connect({UINT32_MAX - 1}, {});

    ByteReader reader({data, size});
    while (const std::optional<Bytes> record = reader.ReadCounted<uint8_t>()) {
        // A copy, because the fuzzer's input must not be changed and the payload is about to be
        // overwritten.
        std::vector<uint8_t> bytes(record->begin(), record->end());
        // The payload is the tail of the segment, so it is reached through the writable copy by
        // counting back from the end.
        if (const std::optional<SEGMENT> segment = ParseSegment(bytes)) {
            for (size_t i = 0; i < segment->Data.size(); i++)
                MutableBytes(bytes).last(segment->Data.size())[i] =
                    StreamByte(segment->Sequence + i);
            // The peer's SYN takes up one sequence number, so its first data byte has the number
            // after it.
            if (connection.State() == TcpStateSynSent)
                client.Next = segment->Sequence + 1;
        }
        // The record's first byte also sets the appetite, from 0 to 255. It replaces what was left
        // over from the record before.
        client.Appetite = record->empty() ? 0 : record->front();
        record->empty() ? connection.OnAlarm() : connection.OnArrival(bytes);
        if (connection.IsOpen())
            connection.Queue({data, size});
        connection.Deliver();
        connection.OnLull();
    }
    return 0;
}
