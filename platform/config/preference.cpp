#include "platform/config/preference.h"

#include "base/byte_reader.h"
#include "base/dxe/pcd.h"
#include "base/dxe/variable.h"
#include "platform/config/settings_form.h"

namespace platform_config {
namespace {

constexpr char16_t kVariableName[] = u"PlatformConfig";
constexpr uint8_t kResolutionFromPreference = 1;

} // namespace

Result<PLATFORM_CONFIG_RECORD> ReadPreference()
{
    const PoolArray<uint8_t> stored = TRY(ReadVariableAlloc(kVariableName, gFormSetGuid));
    return Require(ReadAt<PLATFORM_CONFIG_RECORD>(stored.Span()), EFI_NOT_FOUND);
}

EFI_STATUS WritePreference(const PLATFORM_CONFIG_RECORD& preference)
{
    return WriteVariable(kVariableName, gFormSetGuid, kNonVolatile, BytesOf(preference));
}

void ApplyPreference()
{
    if (const Result<PLATFORM_CONFIG_RECORD> preference = ReadPreference()) {
        PcdWrite32(kPcdVideoHorizontalResolution, preference->HorizontalResolution);
        PcdWrite32(kPcdVideoVerticalResolution, preference->VerticalResolution);
        PcdWrite8(kPcdVideoResolutionSource, kResolutionFromPreference);
    }
}

} // namespace platform_config
