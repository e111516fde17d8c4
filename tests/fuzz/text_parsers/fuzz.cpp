// Any text as a number, an address, a GUID, a path, a list of languages and a format.
#include "base/format.h"
#include "base/language.h"
#include "base/parse.h"
#include "base/path.h"
#include "tests/support/fake_firmware.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FakeFirmware firmware;
    const NarrowView text(reinterpret_cast<const char*>(data), size);
    WideString wide = Widen(text);

    NarrowDecimalToNative(text);
    NarrowHexToNative(text);
    (void)NarrowTextToIpv4(text);
    (void)NarrowTextToIpv6(text);
    (void)WideTextToGuid(wide);
    PickBestLanguage(text, LANGUAGE_CODES(size % 2), {text.substr(size / 2)});

    char printed[64];
    NarrowFormat(printed, text, -1, wide, gGlobalVariableGuid, EFI_TIME());

    PathNormalize(wide);
    while (PathDropLastElement(wide)) {
    }
    return 0;
}
