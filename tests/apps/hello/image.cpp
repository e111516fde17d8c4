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
    ConsolePrint("Hello from an image [%s]\n", options);
    return EFI_SUCCESS;
}

const IMAGE_ENTRY_SETTINGS gImageEntrySettings = {.Entry = Main};
