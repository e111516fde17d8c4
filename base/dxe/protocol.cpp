#include "base/dxe/protocol.h"

#include <algorithm>

namespace {

Result<PoolArray<EFI_HANDLE>> Locate(EFI_LOCATE_SEARCH_TYPE search, const EFI_GUID* protocol)
{
    EFI_HANDLE* handles = nullptr;
    size_t count = 0;
    TRY(gBootServices->LocateHandleBuffer(search, protocol, nullptr, &count, &handles));
    return PoolArray<EFI_HANDLE>::Adopt(handles, count);
}

// The two services take pairs of arguments up to the first null GUID.
template <typename HANDLE>
EFI_STATUS CallWithPairs(EFI_STATUS (*service)(HANDLE, ...), HANDLE handle,
                         std::initializer_list<PROTOCOL_INTERFACE> protocols)
{
    TRY(Require(protocols.size() <= kMaxProtocolsAtOnce, EFI_INVALID_PARAMETER));
    PROTOCOL_INTERFACE pairs[kMaxProtocolsAtOnce];
    std::copy(protocols.begin(), protocols.end(), pairs);
    const auto& [a, b, c, d, e, f] = pairs;
    return service(handle, a.Guid, a.Interface, b.Guid, b.Interface, c.Guid, c.Interface, d.Guid,
                   d.Interface, e.Guid, e.Interface, f.Guid, f.Interface, nullptr);
}

} // namespace

bool HasProtocol(EFI_HANDLE handle, const EFI_GUID& guid)
{
    return !IsError(gBootServices->OpenProtocol(handle, &guid, nullptr, gImageHandle, nullptr,
                                                EFI_OPEN_PROTOCOL_TEST_PROTOCOL));
}

Result<PoolArray<EFI_HANDLE>> LocateHandles(const EFI_GUID& protocol)
{
    return Locate(ByProtocol, &protocol);
}

Result<PoolArray<EFI_HANDLE>> LocateAllHandles()
{
    return Locate(AllHandles, nullptr);
}

Result<EFI_HANDLE> LocateDevice(const EFI_GUID& protocol, const EFI_DEVICE_PATH_PROTOCOL*& path)
{
    EFI_HANDLE device = nullptr;
    TRY(gBootServices->LocateDevicePath(&protocol, &path, &device));
    return device;
}

Result<PoolArray<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY>> OpenRecordsOf(EFI_HANDLE handle,
                                                                     const EFI_GUID& protocol)
{
    EFI_OPEN_PROTOCOL_INFORMATION_ENTRY* entries = nullptr;
    size_t count = 0;
    TRY(gBootServices->OpenProtocolInformation(handle, &protocol, &entries, &count));
    return PoolArray<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY>::Adopt(entries, count);
}

EFI_STATUS OpenRecord::Open(EFI_HANDLE handle, const EFI_GUID& guid, EFI_HANDLE agent,
                            EFI_HANDLE controller, uint32_t attributes)
{
    void* interface = nullptr;
    TRY(gBootServices->OpenProtocol(handle, &guid, &interface, agent, controller, attributes));
    opened_ = {handle, &guid, agent, controller, interface};
    return EFI_SUCCESS;
}

void OpenRecord::Close()
{
    if (const auto opened = std::exchange(opened_, {}); opened.Handle)
        gBootServices->CloseProtocol(opened.Handle, opened.Guid, opened.Agent, opened.Controller);
}

EFI_STATUS InstallProtocols(EFI_HANDLE& handle, std::initializer_list<PROTOCOL_INTERFACE> protocols)
{
    return CallWithPairs(gBootServices->InstallMultipleProtocolInterfaces, &handle, protocols);
}

EFI_STATUS UninstallProtocols(EFI_HANDLE handle,
                              std::initializer_list<PROTOCOL_INTERFACE> protocols)
{
    return CallWithPairs(gBootServices->UninstallMultipleProtocolInterfaces, handle, protocols);
}
