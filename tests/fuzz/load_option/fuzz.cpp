// Any bytes as a stored boot option that is then looked for, and as a console variable.
#include "base/dxe/variable.h"
#include "bootmanager/options/consoles.h"
#include "bootmanager/options/option_image.h"
#include "tests/support/firmware/firmware.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Firmware firmware;
    if (const auto option = boot::CheckLoadOptionVariable({data, size}))
        (void)boot::FetchOptionImage(boot::OptionKindBoot, option->FilePath);
    WriteVariable(u"ErrOutDev", gGlobalVariableGuid, kVolatile, {data, size});
    boot::ConnectConsoleVariable(boot::CONSOLE_KIND::ErrOutDev);
    return 0;
}
