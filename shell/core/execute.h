// Starting applications, and running command lines on their behalf.
#pragma once

#include "base/device_path.h"
#include "base/result.h"

namespace shell {

// Gives the image the line as its load options and, split, in a Shell Parameters record. With an
// `environment` of "name=value" texts it sees only those variables. What the image itself returns
// goes to `exitStatus`.
EFI_STATUS RunImageWithParameters(EFI_HANDLE parent, DpView location, WideView commandLine,
                                  const char16_t* const* environment, EFI_STATUS& exitStatus);

// The member of the Shell protocol. A second copy of the shell runs the line, unless nesting is
// off.
EFI_STATUS Execute(const EFI_HANDLE* parent, const char16_t* commandLine,
                   const char16_t* const* environment, EFI_STATUS* commandStatus);

struct IMAGE_UNLOADER {
    void operator()(EFI_HANDLE image) const;
};

// An image that was loaded but not started.
using UnstartedImage = std::unique_ptr<void, IMAGE_UNLOADER>;

Result<UnstartedImage> LoadImageAt(EFI_HANDLE parent, DpView location);

} // namespace shell
