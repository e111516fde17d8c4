// What the redirection operators of a command line ask for.
#pragma once

#include "base/result.h"
#include "base/text.h"

namespace shell {

// The names point into the line, and are empty where nothing was asked.
struct STREAM_TARGET {
    WideView File;
    WideView Variable;
    bool Append;
    bool Ascii;

    bool IsRedirected() const { return !File.empty() || !Variable.empty(); }
};

struct REDIRECTION_REQUEST {
    WideView Command; // the line up to the first operator
    STREAM_TARGET Input;
    STREAM_TARGET Output;
    STREAM_TARGET Error;
};

// EFI_NOT_FOUND for an operator that is written twice; EFI_INVALID_PARAMETER for an operator
// without a target, and for a stream with two.
Result<REDIRECTION_REQUEST> ParseRedirection(WideView line);

} // namespace shell
