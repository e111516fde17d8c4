// Greets the console and shows its load options: the smallest proof that an image was started.
#include "base/byte_reader.h"
#include "base/driver/image_entry.h"
#include "base/dxe/console.h"
#include "base/dxe/protocol.h"
#include "uefi/protocol/loaded_image.h"

static EFI_STATUS Main()
{
    const auto* image =
        TRY(Require(ProtocolOn<EFI_LOADED_IMAGE_PROTOCOL>(gImageHandle), EFI_NOT_FOUND));
    const WideView options = TextIn<char16_t>(BytesAt(image->LoadOptions, image->LoadOptionsSize));
    // A greeting that could not be printed proves nothing, so it is no success.
    return ConsolePrint("Hello from an image [%s]\n", options) > 0 ? EFI_SUCCESS : EFI_DEVICE_ERROR;
}

const IMAGE_ENTRY_SETTINGS gImageEntrySettings = {.Entry = Main};
