// Gives a boot option its optional data with `bcfg boot -opt`, from a file or from the command
// line. The input is the option's counted variable, a counted text for -opt (empty for the file),
// then the file's contents. The file lies on a FAT volume that the host's tools made once.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/byte_reader.h"
#include "base/dxe/variable.h"
#include "tests/support/disk_tools.h"
#include "tests/support/firmware/shell_session.h"

namespace {

constexpr size_t kSectors = 2048;
constexpr size_t kSectorSize = 512;
constexpr size_t kFileRoom = 4096;
constexpr size_t kEntrySizeOffset = 28;
constexpr char kEntryName[] = "OPT     BIN";

struct MACHINE : Firmware {
    MACHINE() : Volume(kSectors * kSectorSize)
    {
        Load("Storage");
        RunOnImage(Volume, "mformat -C -T " + std::to_string(kSectors) + " -i $f :: && head -c " +
                               std::to_string(kFileRoom) +
                               " /dev/zero | tr '\\0' Q > $f.opt && mcopy -i $f $f.opt ::/opt.bin");
        const std::vector<uint8_t> marks(kFileRoom, 'Q');
        Contents = std::search(Volume.begin(), Volume.end(), marks.begin(), marks.end());
        Entry = std::search(Volume.begin(), Volume.end(), std::begin(kEntryName),
                            std::end(kEntryName) - 1);
        if (Contents == Volume.end() || Entry == Volume.end())
            __builtin_trap();
        Disk = AddDisk(Volume);
        gBootServices->ConnectController(Disk, nullptr, nullptr, true);
        Shell = std::make_unique<ShellSession>(*this);
    }

    // The volume is mounted afresh, so that nothing of the last file is remembered.
    void PutFile(Bytes contents)
    {
        gBootServices->DisconnectController(Disk, nullptr, nullptr);
        contents = contents.first(std::min(contents.size(), kFileRoom));
        std::copy(contents.begin(), contents.end(), Contents);
        StoreUnaligned<uint32_t>(&*(Entry + kEntrySizeOffset), contents.size());
        gBootServices->ConnectController(Disk, nullptr, nullptr, true);
    }

    void Forget()
    {
        for (const VARIABLE_NAME& variable : ListVariables(&gGlobalVariableGuid).ValueOr({})) {
            if (variable.Name.View().starts_with(u"Boot") ||
                variable.Name.View().starts_with(u"Key"))
                DeleteVariable(variable.Name.CStr(), variable.Vendor);
        }
        Console();
    }

    std::vector<uint8_t> Volume;
    std::vector<uint8_t>::iterator Contents;
    std::vector<uint8_t>::iterator Entry;
    EFI_HANDLE Disk = nullptr;
    std::unique_ptr<ShellSession> Shell;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MACHINE& machine = *new MACHINE;
    ByteReader input({data, size});
    const Bytes option = input.ReadCounted<uint16_t>().value_or(Bytes());
    const Bytes text = input.ReadCounted<uint8_t>().value_or(Bytes());
    machine.PutFile(input.Rest());
    const uint16_t order = 0;
    WriteVariable(u"Boot0000", gGlobalVariableGuid, kNonVolatile, option);
    WriteVariable(u"BootOrder", gGlobalVariableGuid, kNonVolatile, BytesOf(order));

    std::u16string line = u"bcfg boot -opt 0 ";
    if (text.empty())
        line += u"fs0:\\opt.bin";
    for (const uint8_t byte : text)
        line += static_cast<char16_t>(byte);
    machine.Shell->Run(u"map -r");
    machine.Shell->Run(line);
    machine.Forget();
    return 0;
}
