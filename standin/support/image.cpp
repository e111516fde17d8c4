// The Support image: the protocols that every other image takes for granted, so it starts first.
#include "base/driver/image_entry.h"
#include "base/dxe/protocol.h"
#include "standin/support/collation.h"
#include "standin/support/decompress.h"
#include "standin/support/path_text.h"
#include "standin/support/path_utilities.h"

namespace standin::support {

static EFI_STATUS Start()
{
    EFI_HANDLE handle = nullptr;
    return InstallProtocols(handle,
                            {&gPathUtilities, &gToText, &gFromText, &gCollation, &gDecompress});
}

} // namespace standin::support

const IMAGE_ENTRY_SETTINGS gImageEntrySettings = {.Entry = standin::support::Start};
