#include "network/netlib/nic.h"

#include "base/byte_reader.h"
#include "base/dxe/device_path.h"
#include "base/dxe/event.h"
#include "base/format.h"
#include "base/scope.h"
#include "network/netlib/service_child.h"
#include "uefi/protocol/adapter_information.h"
#include "uefi/protocol/managed_network.h"
#include "uefi/protocol/network_interface_identifier.h"

namespace {

using SNP = EFI_SIMPLE_NETWORK_PROTOCOL;

constexpr uint64_t kMediaPollInterval = 100 * kTimerMillisecond;

HARDWARE_ADDRESS AddressIn(const EFI_SIMPLE_NETWORK_MODE& mode)
{
    HARDWARE_ADDRESS address = {.Size =
                                    std::min<size_t>(mode.HwAddressSize, sizeof(EFI_MAC_ADDRESS))};
    MoveBytes(&address.Address, &mode.CurrentAddress, address.Size);
    return address;
}

// Leaves the adapter running, with the filters it had.
Result<bool> ProbeRunningAdapter(SNP* snp)
{
    const EFI_SIMPLE_NETWORK_MODE before = *snp->Mode;
    TRY(snp->Shutdown(snp));
    TRY(snp->Stop(snp));
    TRY(snp->Start(snp));
    TRY(snp->Initialize(snp, 0, 0));
    const bool present = snp->Mode->MediaPresent;

    const size_t groups = std::min<size_t>(before.MCastFilterCount, MAX_MCAST_FILTER_CNT);
    TRY(snp->ReceiveFilters(snp, before.ReceiveFilterSetting,
                            before.ReceiveFilterMask ^ before.ReceiveFilterSetting, groups == 0,
                            groups, groups == 0 ? nullptr : before.MCastFilter));
    return present;
}

// Leaves the adapter as it was, stopped or started.
Result<bool> ProbeIdleAdapter(SNP* snp)
{
    Deferred stop([snp] { snp->Stop(snp); });
    if (snp->Mode->State == EfiSimpleNetworkStopped)
        TRY(snp->Start(snp));
    else
        stop.Dismiss();

    TRY(Require(!IsError(snp->Initialize(snp, 0, 0)), EFI_DEVICE_ERROR));
    const bool present = snp->Mode->MediaPresent;
    snp->Shutdown(snp);
    return present;
}

Result<MEDIA_STATE> ReportedMediaState(EFI_HANDLE nic)
{
    auto* adapter =
        TRY(Require(ProtocolOn<EFI_ADAPTER_INFORMATION_PROTOCOL>(nic), EFI_UNSUPPORTED));
    void* block = nullptr;
    size_t size = 0;
    TRY(adapter->GetInformation(adapter, &gAdapterInfoMediaStateGuid, &block, &size));
    const PoolPtr<void> owner(block);
    const auto state = TRY(Require(ReadAt<uint64_t>(BytesAt(block, size)), EFI_DEVICE_ERROR));
    if (state == EFI_NOT_READY)
        return MEDIA_STATE::StillDetecting;
    return state == EFI_SUCCESS ? MEDIA_STATE::Present : MEDIA_STATE::Absent;
}

} // namespace

EFI_HANDLE FindSnpHandle(EFI_HANDLE handle)
{
    if (ProtocolOn<SNP>(handle))
        return handle;
    DpView path = DpOfHandle(handle);
    return path ? LocateDevice(gSimpleNetworkProtocolGuid, path).ValueOr(nullptr) : nullptr;
}

uint16_t VlanIdOfHandle(EFI_HANDLE handle)
{
    const auto* vlan = DpFindNode<VLAN_DEVICE_PATH>(DpOfHandle(handle));
    return vlan ? vlan->VlanId : 0;
}

EFI_HANDLE VlanChildHandle(EFI_HANDLE controller, uint16_t vlanId)
{
    const VLAN_DEVICE_PATH vlan = {DpHeaderOf<VLAN_DEVICE_PATH>(), vlanId};
    const DpView parent = DpOfHandle(controller);
    const DpOwner path = parent ? DpAppendNode(parent, &vlan.Header) : nullptr;
    DpView rest = path.get();
    EFI_HANDLE child =
        rest ? LocateDevice(gDevicePathProtocolGuid, rest).ValueOr(nullptr) : nullptr;
    return child && DpIsEndOfPath(rest) ? child : nullptr;
}

Result<HARDWARE_ADDRESS> MacAddressOfHandle(EFI_HANDLE handle)
{
    if (EFI_HANDLE nic = FindSnpHandle(handle))
        return AddressIn(*ProtocolOn<SNP>(nic)->Mode);

    const auto network = TRY(ServiceChild<EFI_MANAGED_NETWORK_PROTOCOL>::Temporary(handle));
    EFI_SIMPLE_NETWORK_MODE mode = {};
    if (const EFI_STATUS status = network->GetModeData(network.Get(), nullptr, &mode);
        status != EFI_NOT_STARTED)
        TRY(status);
    return AddressIn(mode);
}

Result<WideString> MacTextOfHandle(EFI_HANDLE handle)
{
    const HARDWARE_ADDRESS address = TRY(MacAddressOfHandle(handle));
    WideString text;
    for (const uint8_t byte : address.Span())
        AppendFormat(text, "%02x", byte);
    if (const uint16_t vlanId = VlanIdOfHandle(handle))
        AppendFormat(text, "\\%04x", vlanId);
    return Allocated(std::move(text));
}

Result<bool> DetectMediaViaSnp(EFI_HANDLE handle)
{
    EFI_HANDLE nic = TRY(Require(FindSnpHandle(handle), EFI_INVALID_PARAMETER));
    SNP* snp = ProtocolOn<SNP>(nic);
    TRY(Require(snp->Mode->MediaPresentSupported, EFI_UNSUPPORTED));
    if (snp->Mode->State < EfiSimpleNetworkInitialized)
        return ProbeIdleAdapter(snp);

    uint32_t interrupts = 0;
    TRY(snp->GetStatus(snp, &interrupts, nullptr));
    if (snp->Mode->MediaPresent)
        return true;
    TRY(Require(snp->Mode->State == EfiSimpleNetworkInitialized, EFI_DEVICE_ERROR));
    return ProbeRunningAdapter(snp);
}

Result<MEDIA_STATE> DetectMediaStateTimed(EFI_HANDLE handle, uint64_t timeout)
{
    EFI_HANDLE nic = TRY(Require(FindSnpHandle(handle), EFI_INVALID_PARAMETER));
    const Result<MEDIA_STATE> first = ReportedMediaState(nic);
    if (first.Status() == EFI_UNSUPPORTED) {
        const bool present = TRY(DetectMediaViaSnp(handle));
        return present ? MEDIA_STATE::Present : MEDIA_STATE::Absent;
    }
    if (!first || *first != MEDIA_STATE::StillDetecting || timeout < kMediaPollInterval)
        return first;

    for (; timeout >= kMediaPollInterval; timeout -= kMediaPollInterval) {
        TRY(Require(!IsError(Pause(kMediaPollInterval)), EFI_DEVICE_ERROR));
        const MEDIA_STATE state = TRY(ReportedMediaState(nic));
        if (state != MEDIA_STATE::StillDetecting)
            return state;
    }
    return EFI_TIMEOUT;
}

PoolArray<uint8_t> AdapterInformation(EFI_HANDLE handle, const EFI_GUID& type)
{
    auto* adapter = ProtocolOn<EFI_ADAPTER_INFORMATION_PROTOCOL>(handle);
    EFI_GUID* listed = nullptr;
    size_t count = 0;
    if (!adapter || IsError(adapter->GetSupportedTypes(adapter, &listed, &count)))
        return {};
    const auto types = PoolArray<EFI_GUID>::Adopt(listed, count);

    void* block = nullptr;
    size_t size = 0;
    if (std::find(types.begin(), types.end(), type) == types.end() ||
        IsError(adapter->GetInformation(adapter, &type, &block, &size)))
        return {};
    return PoolArray<uint8_t>::Adopt(static_cast<uint8_t*>(block), size);
}

bool NicSupportsIpv6(EFI_HANDLE controller)
{
    if (const auto* identifier = ProtocolOn<EFI_NETWORK_INTERFACE_IDENTIFIER_PROTOCOL>(controller))
        return identifier->Ipv6Supported;
    const auto support = ReadAt<EFI_ADAPTER_INFO_UNDI_IPV6_SUPPORT>(
        AdapterInformation(FindSnpHandle(controller), gAdapterInfoUndiIpv6SupportGuid).Span());
    return !support || support->Ipv6Support;
}
