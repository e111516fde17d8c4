// Any text as a configuration string, a request for one, or keywords.
#include <cstdlib>
#include <vector>

#include "base/hii/config_strings.h"
#include "standin/hii/protocols.h"
#include "tests/support/fake_firmware.h"

using namespace standin::hii;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FakeFirmware firmware;
    const std::u16string text(data, data + size);
    std::vector<uint8_t> block(40, 0xA5);
    const char16_t* progress = nullptr;

    size_t blockSize = block.size();
    gConfigRouting.ConfigToBlock(&gConfigRouting, text.c_str(), block.data(), &blockSize,
                                 &progress);

    // Whatever is made of a block must go back into it unchanged.
    char16_t* answer = nullptr;
    if (!IsError(gConfigRouting.BlockToConfig(&gConfigRouting, text.c_str(), block.data(),
                                              block.size(), &answer, &progress))) {
        std::vector<uint8_t> again = block;
        blockSize = again.size();
        gConfigRouting.ConfigToBlock(&gConfigRouting, answer, again.data(), &blockSize, &progress);
        if (again != block)
            std::abort();
        PoolRelease(answer);
    }

    ConfigHeaderRefersTo(text, &gHiiPlatformSetupFormSetGuid, u"Name");
    KEYWORD_HANDLER_ERROR error = {};
    gKeywordHandler.SetData(&gKeywordHandler, text.c_str(), &progress, &error);
    gKeywordHandler.GetData(&gKeywordHandler, nullptr, text.c_str(), &progress, &error, &answer);
    return 0;
}
