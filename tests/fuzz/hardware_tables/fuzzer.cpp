// Any bytes as a PCI function's configuration space, an SMBIOS table and an event log.
#include <vector>

#include "shell/commands/diagnostic/debug/pci/config_space.h"
#include "shell/commands/diagnostic/debug/smbios/structure.h"
#include "tests/support/firmware/firmware.h"

using namespace shell::debug1;

// The log of such a structure lies wherever it says.
static bool PointsToALog(const SMBIOS_STRUCTURE& structure)
{
    return structure.Header.Type == 15 && structure.Number(0x0A) == 3;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Firmware firmware;
    std::vector<uint8_t> space(data, data + size);
    space.resize(kPcieSpaceSize);
    const Bytes basic = Bytes(space).first(kPciSpaceSize);
    const Bytes express = basic.subspan(FindPciCapability(basic, kPcieCapabilityId));
    ExplainPciHeader(*ReadAt<PCI_COMMON_HEADER>(basic));
    ExplainPcieCapability(express);
    ExplainExtendedCapabilities(space, express, kAllCapabilities);

    Bytes table = {data, size};
    DisplaySelRecords(table);
    // A run of hundreds of tiny structures would only print the same lines again.
    constexpr size_t kStructuresShown = 32;
    for (size_t shown = 0; shown < kStructuresShown; shown++) {
        const auto structure = SMBIOS_STRUCTURE::At(table, SmbiosVersion(3, 8));
        if (!structure)
            break;
        if (!PointsToALog(*structure))
            DisplaySmbiosStructure(*structure);
        table = table.subspan(structure->Whole.size());
    }
    return 0;
}
