// The PEI foundation's record, and its entry.
#pragma once

#include "base/record.h"
#include "pei/foundation/delayed_dispatch.h"
#include "pei/foundation/dispatcher.h"
#include "pei/foundation/fixed_load.h"
#include "pei/foundation/heap.h"
#include "pei/foundation/ppi_database.h"
#include "pei/foundation/section_search.h"
#include "pei/foundation/settings.h"
#include "pei/foundation/volume_table.h"
#include "uefi/ppi/security2.h"

namespace pei {

// All of the foundation's state. The image may run from flash, so this lives on the stack; PEIMs
// know it by the address of Services.
struct PEI_FOUNDATION_DATA {
    Signed<Signature("PeiC")> Signature;
    const EFI_PEI_SERVICES* Services = nullptr;
    EFI_PEI_SERVICES ServicesCopy = {};

    EFI_SEC_PEI_HAND_OFF SecCoreData = {};
    Heap Memory;
    PpiDatabase Ppis;
    VolumeTable Volumes;
    SECTION_CACHE SectionCache;
    Dispatcher Peims;
    DelayedDispatch Delayed;
    FixedLoadArea FixedLoad;
    const EFI_PEI_SECURITY2_PPI* Security2Ppi = nullptr;
    const EFI_PEI_PPI_DESCRIPTOR* LoadFileDescriptor = nullptr;

    // Whether images are copied to permanent memory on this boot, once there is some.
    bool ShadowsImages() const
    {
        return Settings().MigrateFvs ||
               (Memory.IsS3Resume() ? Settings().ShadowOnS3 : Settings().ShadowOnBoot);
    }

    // Follows whatever the record knows of that has moved, except the HOB list itself.
    void Rebase(const AddressMap& moved);
};

inline PEI_FOUNDATION_DATA& FoundationOf(const EFI_PEI_SERVICES** services)
{
    return RecordOf<&PEI_FOUNDATION_DATA::Services>(services);
}

inline PEI_FOUNDATION_DATA& Foundation()
{
    return FoundationOf(FetchPeiServices());
}

// Entered on the new stack, with the record of the first pass and where temporary RAM has gone.
[[noreturn]] void ContinueAfterSwitch(PEI_FOUNDATION_DATA& data, const AddressMap& moved);

} // namespace pei

extern "C" [[noreturn, gnu::visibility("default")]] void
PeiFoundationEntry(const EFI_SEC_PEI_HAND_OFF* secCoreData, const EFI_PEI_DESCRIPTOR* ppiList);
