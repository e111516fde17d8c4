// The console and the NUL device as files. Closing them does nothing.
#pragma once

#include "base/text.h"
#include "uefi/protocol/simple_file_system.h"
#include "uefi/protocol/simple_text_output.h"

namespace shell {

extern EFI_FILE_PROTOCOL gNulFile;
extern EFI_FILE_PROTOCOL gShellStdInFile; // each read is one edited line
extern EFI_FILE_PROTOCOL gShellStdOutFile;
extern EFI_FILE_PROTOCOL gShellStdErrFile;

// OutputString for a text that need not be terminated.
EFI_STATUS OutputText(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& console, WideView text);

} // namespace shell
