// Any bytes as an adapter's stored IPv4 settings, and as a list of addresses typed into its form.
#include "base/image.h"
#include "network/ip4/address_text.h"
#include "network/ip4/settings.h"
#include "network/netlib/checksum.h"
#include "tests/support/fake_firmware.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FakeFirmware firmware;

    // With a right checksum in front, so that the records are reached.
    const auto variable = PoolArray<uint8_t>::Allocate(sizeof(uint16_t) + size);
    ByteWriter(variable.Span()).Write(InternetChecksum({data, size})).Write(Bytes(data, size));
    (void)ip4::ParseStoredConfig(variable.Span());

    if (const auto list = ip4::FormTextToIpv4List(TextIn<char16_t>({data, size}))) {
        char16_t text[40];
        ip4::FormIpv4ListToText(list->Span(), text);
        if (!ip4::FormTextToIpv4List(text))
            Fatal("a shown list cannot be read");
    }
    return 0;
}
