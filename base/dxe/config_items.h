// Items of an adapter's IPv4 or IPv6 configuration, read through its protocol's GetData.
#pragma once

#include "base/dxe/pool.h"
#include "base/dxe/protocol.h"

// One item, as the protocol gives it.
template <typename T = uint8_t>
Result<PoolArray<T>> ReadConfigItem(auto* config, auto type)
{
    return FetchIntoPool<T>([config, type](size_t* size, T* data) {
        return config->GetData(config, type, size, data);
    });
}

// An item of a fixed size, such as the policy.
template <typename T>
EFI_STATUS ReadConfigValue(auto* config, auto type, T& value)
{
    size_t size = sizeof(value);
    return config->GetData(config, type, &size, &value);
}

inline EFI_STATUS WriteConfigItem(auto* config, auto type, Bytes value)
{
    return config->SetData(config, type, value.size(), value.data());
}

// A list item of the adapter's CONFIG protocol, such as its name servers. Empty, and without even
// a buffer, when the adapter has no such protocol, the item cannot be read, or it lists none.
template <typename CONFIG, typename T>
PoolArray<T> ConfigItemList(EFI_HANDLE adapter, auto type)
{
    auto* config = ProtocolOn<CONFIG>(adapter);
    PoolArray<T> items = config ? ReadConfigItem<T>(config, type).ValueOr({}) : PoolArray<T>();
    return items.IsEmpty() ? PoolArray<T>() : std::move(items);
}
