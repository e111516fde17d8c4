// Any bytes as a file for `drvcfg -i`. The paths of one that is accepted must lie within it.
#include <cstdlib>

#include "shell/commands/standard/driver1/package_file.h"
#include "tests/support/fake_firmware.h"

using namespace shell::driver1;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FakeFirmware firmware;
    for (Bytes list : SplitPackageLists({data, size}).ValueOr({})) {
        for (DpView path : *DevicePathsOfPackageList(list)) {
            if (DpBytes(path).empty() || &DpBytes(path).back() > &list.back())
                std::abort();
        }
    }
    return 0;
}
