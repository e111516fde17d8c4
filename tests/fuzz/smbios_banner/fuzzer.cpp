// Any bytes as the SMBIOS structures from which the front page tells of the machine. The SMBIOS
// protocol hands out only structures whose strings end, so each is given its end here.
#include <vector>

#include "base/byte_reader.h"
#include "base/hii/package_list.h"
#include "bootmanager/frontpage/banner.h"
#include "bootmanager/frontpage/texts.h"
#include "tests/support/forms/hii_firmware.h"
#include "uefi/protocol/smbios.h"
#include "uefi/smbios.h"

namespace {

// One buffer for each structure, in input order. The structure at index n has handle n + 1, on
// which GetNext relies.
std::vector<std::vector<uint8_t>> gStructures;

// A header, its formatted area, and strings up to an empty one.
void ReadStructures(Bytes input)
{
    gStructures.clear();
    ByteReader reader(input);
    while (const std::optional<SMBIOS_HEADER> header = reader.Peek<SMBIOS_HEADER>()) {
        // The area is at least the 4-byte header and at most what is left. A stated length of 2
        // becomes 4; a length of 200 with 50 bytes left becomes 50. Since at least 4 bytes are
        // read each time, the loop ends.
        const size_t formatted =
            std::clamp<size_t>(header->Length, sizeof(*header), reader.Remaining());
        std::vector<uint8_t>& structure = gStructures.emplace_back();
        const Bytes area = *reader.ReadBytes(formatted);
        structure.assign(area.begin(), area.end());
        // The header must state the clamped length, because readers find the strings by it. The
        // handle is replaced too, so that handles are unique and count from 1.
        reinterpret_cast<SMBIOS_HEADER*>(structure.data())->Length = formatted;
        reinterpret_cast<SMBIOS_HEADER*>(structure.data())->Handle = gStructures.size();
        const Bytes rest = reader.Rest();
        size_t strings = 0;
        // Stops at the first pair of zeros, or at the last byte if there is none. For the bytes
        // 'A', 0, 0, 5 it stops at 1: 'A' is kept, two zeros are added below, three bytes are
        // skipped, and the next structure starts at 5.
        while (strings + 1 < rest.size() && (rest[strings] || rest[strings + 1]))
            strings++;
        structure.insert(structure.end(), rest.begin(), rest.begin() + strings);
        structure.insert(structure.end(), {0, 0});
        reader.Skip(std::min(strings + 2, rest.size()));
    }
}

EFI_STATUS GetNext(EFI_SMBIOS_PROTOCOL*, uint16_t* handle, const uint8_t*, SMBIOS_HEADER** found,
                   EFI_HANDLE*)
{
    // A structure's handle is also the index of the one after it. The reserved value starts at
    // index 0 and gives back handle 1; passing 1 then gives index 1. At the end the handle returns
    // to the reserved value, so another walk can begin.
    const size_t next = *handle == SMBIOS_HANDLE_PI_RESERVED ? 0 : *handle;
    if (next >= gStructures.size()) {
        *handle = SMBIOS_HANDLE_PI_RESERVED;
        return EFI_NOT_FOUND;
    }
    *found = reinterpret_cast<SMBIOS_HEADER*>(gStructures[next].data());
    *handle = next + 1;
    return EFI_SUCCESS;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static HiiFirmware firmware;
    static EFI_SMBIOS_PROTOCOL smbios = {.GetNext = GetNext, .MajorVersion = 3, .MinorVersion = 8};
    // Runs once. The protocol is static because the handle database keeps a pointer to it after
    // this lambda returns.
    static const EFI_HII_HANDLE page = [] {
        EFI_HANDLE handle = nullptr;
        InstallProtocols(handle, {&smbios});
        return front_page::gStrings.Handle =
                   RegisterHiiPackageList({}, nullptr, {front_page::gStrings.Packages});
    }();
    ReadStructures({data, size});
    front_page::UpdateFrontPageBanner(page);
    return 0;
}
