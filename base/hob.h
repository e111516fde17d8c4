// Walking the HOB list.
#pragma once

#include "base/memory.h"
#include "uefi/pi/hob.h"

// The phase supplies it at link time: base/dxe from the configuration table (null if that has no
// list), pei/lib from the PEI services.
EFI_HOB_GENERIC_HEADER* HobListPointer();

inline EFI_HOB_GENERIC_HEADER* NextHob(const EFI_HOB_GENERIC_HEADER& hob)
{
    return PointerTo<EFI_HOB_GENERIC_HEADER>(AddressOf(&hob) + hob.HobLength);
}

// The first match at or after `start`, or null.
EFI_HOB_GENERIC_HEADER* FindHobOfType(uint16_t type, EFI_HOB_GENERIC_HEADER* start);
EFI_HOB_GUID_TYPE* FindGuidHobFrom(const EFI_GUID& name, EFI_HOB_GENERIC_HEADER* start);

inline EFI_HOB_GUID_TYPE* FindFirstGuidHob(const EFI_GUID& name)
{
    return FindGuidHobFrom(name, HobListPointer());
}

inline EFI_HOB_GUID_TYPE* FindNextGuidHob(const EFI_HOB_GUID_TYPE& hob)
{
    return FindGuidHobFrom(hob.Name, NextHob(hob.Header));
}

// The data, rounded up to 8 bytes; empty for null.
MutableBytes GuidHobData(EFI_HOB_GUID_TYPE* hob);

// All HOBs of one kind: for (EFI_HOB_CPU& cpu : HobsOf<EFI_HOB_CPU>()).
template <typename HOB>
class HobsOf {
public:
    explicit HobsOf(EFI_HOB_GENERIC_HEADER* start = HobListPointer())
        : hob_(FindHobOfType(HOB::kType, start))
    {}

    HobsOf begin() const { return *this; }
    std::nullptr_t end() const { return nullptr; }
    bool operator==(std::nullptr_t) const { return !hob_; }
    HOB& operator*() const { return *reinterpret_cast<HOB*>(hob_); }
    void operator++() { hob_ = FindHobOfType(HOB::kType, NextHob(*hob_)); }

private:
    EFI_HOB_GENERIC_HEADER* hob_;
};

// A full boot when there is no HOB list.
inline EFI_BOOT_MODE BootModeFromHob()
{
    const auto* handOff = reinterpret_cast<EFI_HOB_HANDOFF_INFO_TABLE*>(HobListPointer());
    return handOff ? handOff->BootMode : BOOT_WITH_FULL_CONFIGURATION;
}
