#include "base/hob.h"

EFI_HOB_GENERIC_HEADER* FindHobOfType(uint16_t type, EFI_HOB_GENERIC_HEADER* start)
{
    for (auto* hob = start; hob; hob = NextHob(*hob)) {
        if (hob->HobType == EFI_HOB_TYPE_END_OF_HOB_LIST || hob->HobLength < sizeof(*hob))
            break;
        if (hob->HobType == type)
            return hob;
    }
    return nullptr;
}

EFI_HOB_GUID_TYPE* FindGuidHobFrom(const EFI_GUID& name, EFI_HOB_GENERIC_HEADER* start)
{
    for (EFI_HOB_GUID_TYPE& hob : HobsOf<EFI_HOB_GUID_TYPE>(start)) {
        if (hob.Header.HobLength >= sizeof(hob) && hob.Name == name)
            return &hob;
    }
    return nullptr;
}

MutableBytes GuidHobData(EFI_HOB_GUID_TYPE* hob)
{
    return hob ? MutableBytesAt(hob + 1, hob->Header.HobLength - sizeof(*hob)) : MutableBytes();
}
