// Shell variables. They live in the firmware's variable store, and are mirrored in a cache.
#pragma once

#include "base/pool_string.h"
#include "base/result.h"

namespace shell {

inline constexpr EFI_GUID gShellVariableGuid = "158def5a-f656-419c-b027-7a3192c079d2"_guid;

// Start-up clears it under "-nonest".
extern bool gNoNestingIsReadOnly;

struct ENVIRONMENT_NODE {
    WideString Name; // case matters
    WideString Value;
    uint32_t Attributes;
    bool Hidden; // by a temporary environment; the variable is still in the store
};

using Environment = Array<ENVIRONMENT_NODE>;

// The members of the Shell protocol. Texts last until the command line ends.
const char16_t* GetEnv(const char16_t* name);
const char16_t* GetEnvEx(const char16_t* name, uint32_t* attributes);
EFI_STATUS SetEnv(const char16_t* name, const char16_t* value, bool isVolatile);

bool IsReadOnlyShellVariable(WideView name);

// SetEnv for the shell itself, which may write read-only variables. An empty value deletes the
// variable; a failure leaves it as it was.
EFI_STATUS StoreShellVariable(const char16_t* name, WideView value, bool isVolatile);

// An absent variable counts as volatile.
Result<bool> ShellVariableIsVolatile(const char16_t* name);

EFI_STATUS LoadEnvironmentCache();
void ClearEnvironmentCache();

// Without a copy, so only good until the next change. Null for an absent or hidden variable.
const ENVIRONMENT_NODE* FindCachedVariable(WideView name);

// Hidden ones too, in the order they were first seen.
std::span<const ENVIRONMENT_NODE> CachedVariables();

Result<Environment> ReadAllShellVariables();

// Makes store and cache hold exactly these variables. Goes on after a failure, and gives the first.
EFI_STATUS ReplaceAllShellVariables(const Environment& wanted);

// `pairs` is "name=value" texts and a null. Other non-volatile variables are hidden, not erased, so
// that a reset does not lose them. A pair without '=' gives EFI_OUT_OF_RESOURCES and changes
// nothing.
EFI_STATUS SetEnvironmentFromPairs(const char16_t* const* pairs);

// Puts the variables back as they were before Enter, when the scope ends.
class TemporaryEnvironment {
public:
    TemporaryEnvironment() = default;
    TemporaryEnvironment(const TemporaryEnvironment&) = delete;
    ~TemporaryEnvironment();

    // Null pairs leave the environment alone.
    EFI_STATUS Enter(const char16_t* const* pairs);

private:
    std::optional<Environment> saved_;
};

} // namespace shell
