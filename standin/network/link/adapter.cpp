// The managed-network driver: it keeps an adapter's list of VLANs, and gives each its network.
//
// An adapter without VLANs has the untagged network. Once it has some, it has only those, of which
// VLAN 0 is the untagged one again.
#include "base/driver/controller_driver.h"
#include "base/dxe/variable.h"
#include "network/netlib/nic.h"
#include "standin/network/link/drivers.h"
#include "standin/network/link/port.h"
#include "uefi/protocol/vlan_config.h"

namespace standin::network {
namespace {

constexpr uint16_t kHighestVlanId = 4094;
constexpr uint8_t kHighestPriority = 7;

using VLAN = EFI_VLAN_FIND_DATA;
constexpr VLAN kOnlyUntagged[] = {{}};

bool IsValid(VLAN vlan)
{
    return vlan.VlanId <= kHighestVlanId && vlan.Priority <= kHighestPriority;
}

VLAN* FindVlan(const Array<VLAN>& vlans, uint16_t id)
{
    VLAN* found =
        std::find_if(vlans.begin(), vlans.end(), [id](VLAN vlan) { return vlan.VlanId == id; });
    return found == vlans.end() ? nullptr : found;
}

class Adapter : public Controller {
public:
    using TAKEN = EFI_SIMPLE_NETWORK_PROTOCOL;
    static constexpr char16_t kDriverName[] = u"Managed Network Driver";

    static bool Supports(EFI_HANDLE, TAKEN& snp)
    {
        return snp.Mode->HwAddressSize == sizeof(ETHERNET_ADDRESS) &&
               snp.Mode->MaxPacketSize == kMtu;
    }

    EFI_STATUS Start(TAKEN& snp)
    {
        TRY(port_.Attach(snp));
        variableName_ = TRY(MacTextOfHandle(Handle()));
        TRY(LoadVlans());
        SetName(u"Ethernet Network");
        return Offer(&vlanConfig_);
    }

    bool LacksChildren() const { return port_.Lans.Count() < Wanted().size(); }

    EFI_STATUS InstallChildren()
    {
        for (const VLAN vlan : Wanted()) {
            if (!port_.FindLan(vlan.VlanId))
                TRY(AddLan(vlan));
        }
        return EFI_SUCCESS;
    }

    EFI_STATUS UninstallChildren(std::span<const EFI_HANDLE> handles)
    {
        return RemoveLans([handles](const Lan& lan) {
            return std::find(handles.begin(), handles.end(), lan.Child()) != handles.end();
        });
    }

    EFI_STATUS Withdraw()
    {
        TRY(RemoveLans([](const Lan&) { return true; }));
        return Controller::Withdraw();
    }

private:
    std::span<const VLAN> Wanted() const
    {
        return vlans_.IsEmpty() ? std::span<const VLAN>(kOnlyUntagged) : vlans_.Span();
    }

    EFI_STATUS AddLan(VLAN vlan)
    {
        PoolPtr<Lan> lan = TRY(Allocated(PoolNew<Lan>(port_, vlan.VlanId)));
        lan->Priority = vlan.Priority;
        const RaisedTpl raised(TPL_CALLBACK);
        const EFI_STATUS status = lan->Install(Handle());
        if (IsError(status))
            lan->Withdraw();
        else
            port_.Lans.InsertBack(std::move(lan));
        return status;
    }

    EFI_STATUS RemoveLans(auto isMeant)
    {
        while (Lan* lan = port_.Lans.Find(isMeant)) {
            TRY(lan->Withdraw());
            const RaisedTpl raised(TPL_CALLBACK);
            port_.Lans.Remove(*lan);
        }
        return EFI_SUCCESS;
    }

    // The variable holds the tag control of each VLAN. What makes no sense in it is passed over.
    EFI_STATUS LoadVlans()
    {
        const auto stored = ReadVariableAlloc(variableName_.CStr(), gVlanConfigProtocolGuid);
        if (!stored)
            return Allocated(stored.Status() != EFI_OUT_OF_RESOURCES);
        for (const uint16_t control : ElementsOf<uint16_t>(stored->Span())) {
            const VLAN vlan = {static_cast<uint16_t>(control & kVlanIdMask),
                               static_cast<uint8_t>(control >> kVlanPriorityShift)};
            if (IsValid(vlan) && !FindVlan(vlans_, vlan.VlanId))
                TRY(Allocated(vlans_.Append(vlan)));
        }
        return EFI_SUCCESS;
    }

    EFI_STATUS StoreVlans(std::span<const VLAN> vlans) const
    {
        Array<uint16_t> controls;
        for (const VLAN vlan : vlans)
            TRY(Allocated(controls.Append(vlan.Priority << kVlanPriorityShift | vlan.VlanId)));
        return WriteVariable(variableName_.CStr(), gVlanConfigProtocolGuid, kNonVolatileBootOnly,
                             BytesOf(controls));
    }

    // Stores the list, and then makes the networks agree with it.
    EFI_STATUS ChangeVlans(Array<VLAN> vlans)
    {
        TRY(StoreVlans(vlans.Span()));
        vlans_ = std::move(vlans);
        TRY(RemoveLans([this](const Lan& lan) {
            return vlans_.IsEmpty() ? lan.VlanId() != 0 : !FindVlan(vlans_, lan.VlanId());
        }));
        for (const VLAN vlan : Wanted()) {
            if (Lan* lan = port_.FindLan(vlan.VlanId))
                lan->Priority = vlan.Priority;
        }
        return InstallChildren();
    }

    EFI_STATUS Set(uint16_t id, uint8_t priority)
    {
        TRY(Require(IsValid({id, priority}), EFI_INVALID_PARAMETER));
        Array<VLAN> vlans;
        TRY(Allocated(vlans.AppendAll(vlans_.Span())));
        if (VLAN* known = FindVlan(vlans, id))
            known->Priority = priority;
        else
            TRY(Allocated(vlans.Append({id, priority})));
        return ChangeVlans(std::move(vlans));
    }

    EFI_STATUS Find(const uint16_t* id, uint16_t* count, VLAN** entries)
    {
        TRY(Require(count && entries && (!id || *id <= kHighestVlanId), EFI_INVALID_PARAMETER));
        *count = 0;
        *entries = nullptr;
        std::span<const VLAN> found = vlans_.Span();
        if (id) {
            const VLAN* one = TRY(Require(FindVlan(vlans_, *id), EFI_NOT_FOUND));
            found = {one, 1};
        }
        TRY(Require(!found.empty(), EFI_NOT_FOUND));
        PoolArray<VLAN> copy = TRY(Allocated(PoolArray<VLAN>::CopyOf(found)));
        *count = copy.Size();
        *entries = copy.Release();
        return EFI_SUCCESS;
    }

    EFI_STATUS Remove(uint16_t id)
    {
        TRY(Require(id <= kHighestVlanId, EFI_INVALID_PARAMETER));
        const VLAN* known = TRY(Require(FindVlan(vlans_, id), EFI_NOT_FOUND));
        Array<VLAN> vlans;
        TRY(Allocated(vlans.AppendAll(vlans_.Span())));
        vlans.Remove(known - vlans_.begin());
        return ChangeVlans(std::move(vlans));
    }

    EFI_VLAN_CONFIG_PROTOCOL vlanConfig_ = {
        .Set = Forward<&Adapter::vlanConfig_, &Adapter::Set>,
        .Find = Forward<&Adapter::vlanConfig_, &Adapter::Find>,
        .Remove = Forward<&Adapter::vlanConfig_, &Adapter::Remove>,
    };
    WideString variableName_;
    Array<VLAN> vlans_;
    Port port_;
};

} // namespace

EFI_STATUS InstallManagedNetworkDriver()
{
    return ControllerDriver<Adapter>::Install(gImageHandle);
}

} // namespace standin::network
