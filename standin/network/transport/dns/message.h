// DNS queries for a host's addresses, and their answers (RFC 1035, RFC 3596).
#pragma once

#include "base/array.h"
#include "standin/network/transport/address.h"

namespace standin::transport {

enum class RECORD_TYPE : uint16_t { Ipv4 = 1, Ipv6 = 28 };

// EFI_INVALID_PARAMETER for a text that cannot be a host's name.
Result<Array<uint8_t>> ComposeQuery(uint16_t id, NarrowView name, RECORD_TYPE type);

// At least one address, or else:
//   EFI_NOT_READY     this is no answer to the query
//   EFI_NOT_FOUND     there is no such host, or it has no such address
//   EFI_DEVICE_ERROR  the server failed, or its answer is not well formed
Result<Array<Address>> ReadAnswer(Bytes query, Bytes answer);

} // namespace standin::transport
