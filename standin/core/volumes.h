// The firmware volumes that the PEI phase announced, and the drivers in them.
#pragma once

#include "base/function_ref.h"
#include "base/result.h"
#include "base/text.h"

namespace standin::core {

EFI_STATUS PublishVolumes();

// Starts every driver that has not been tried, in the order of its volume; EFI_NOT_FOUND when there
// was none. A board may pass some over for good, by their names.
EFI_STATUS DispatchDrivers(FunctionRef<bool(WideView name)> wanted);
EFI_STATUS Dispatch();

// Loads the image of that name.
Result<EFI_HANDLE> LoadFromVolume(WideView name);

} // namespace standin::core
