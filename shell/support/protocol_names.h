// The display names of protocols, and what can be told about an instance of one.
#pragma once

#include "base/pool_string.h"
#include "base/result.h"

namespace shell {

// Frees the names added at run time, the handle numbers and the library's strings.
void HandleParsingLibraryDestructor();

// A null language stands for the platform's. Missing for an unknown GUID.
WideString ProtocolNameOfGuid(const EFI_GUID& guid, const char* language = nullptr);

// Compares without regard to case; else EFI_NOT_FOUND.
Result<EFI_GUID> ProtocolGuidOfName(const char16_t* name, const char* language = nullptr);

// EFI_ACCESS_DENIED for a GUID that has a name. A null language stands for all.
EFI_STATUS RegisterProtocolDisplayName(const EFI_GUID& guid, const char16_t* name,
                                       const char* language = nullptr);

// A text with colour escapes. Missing when there is nothing to tell.
WideString DescribeProtocolOnHandle(EFI_HANDLE handle, const EFI_GUID& guid, bool verbose);

// One for each name, so a GUID with two names comes twice.
Result<Array<EFI_GUID>> CopyKnownProtocolGuids();

} // namespace shell
