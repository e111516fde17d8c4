// Any bytes as a package list. One that is accepted must survive an export and an update.
#include <cstdlib>
#include <vector>

#include "standin/hii/package_list.h"
#include "tests/support/fake_firmware.h"

using standin::hii::PACKAGE_LIST;

static std::vector<uint8_t> Exported(const PACKAGE_LIST& list)
{
    std::vector<uint8_t> bytes(list.Export({}));
    list.Export(bytes);
    return bytes;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FakeFirmware firmware;
    PACKAGE_LIST list = {};
    if (IsError(list.Update({data, size})))
        return 0;
    const std::vector<uint8_t> exported = Exported(list);
    if (IsError(list.Update(exported)) || Exported(list) != exported)
        std::abort();
    return 0;
}
