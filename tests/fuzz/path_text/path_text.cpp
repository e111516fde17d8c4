// Any bytes as a device path's text, and as a node.
#include "standin/support/path_text.h"

#include "base/device_path.h"
#include "base/pool_string.h"
#include "tests/support/fake_firmware.h"

using namespace standin::support;

// Turns the input as text into a path and back into text, then the raw bytes as one node into
// text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FakeFirmware firmware;
    const WideString text = Widen({reinterpret_cast<const char*>(data), size});
    const DpOwner path(gFromText.ConvertTextToDevicePath(text.CStr()));
    PoolRelease(gToText.ConvertDevicePathToText(path.get(), false, true));

    const auto* node = reinterpret_cast<DpView>(data);
    // The size is tested first so that Length can be read at all; a node claiming 20 bytes in an
    // input of 12 is skipped.
    if (size >= sizeof(*node) && node->Length <= size)
        PoolRelease(gToText.ConvertDeviceNodeToText(node, false, true));
    return 0;
}
