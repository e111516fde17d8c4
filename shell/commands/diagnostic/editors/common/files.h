// What the two editors share about files: which names they take, the name of a new file, loading a
// whole file, and saving one so that a failure leaves the old file as it was.
#pragma once

#include "base/function_ref.h"
#include "base/pool.h"
#include "base/pool_string.h"
#include "shell/support/file_handle.h"

namespace shell::debug1 {

// No control character, and none of " * / < > ? |.
bool FileNameCharAllowed(char16_t character);

// The last element (behind the last '\' or ':') has 1 to 255 characters, and all are allowed.
bool EditorFileNameAllowed(WideView name);

// "NewFile<n>.<extension>" with the smallest n that no file has. Missing when no name can be made
// or the directory cannot be read.
WideString MakeUnusedNewFileName(WideView extension);

struct WHOLE_FILE {
    PoolArray<uint8_t> Bytes; // not allocated for a new or an empty file
    bool ReadOnly = false;
    bool IsNew = false; // there was no such file, but it can be made
};

// Where loading failed, for the editor's message.
enum class LOAD_PROBLEM : uint8_t {
    None,
    CannotOpen,   // EFI_LOAD_ERROR
    IsDirectory,  // EFI_INVALID_PARAMETER
    CannotRead,   // EFI_LOAD_ERROR, or EFI_OUT_OF_RESOURCES
    CannotCreate, // a new file: the status of the creation
    CannotDelete, // a new file, made to prove the name, stays: EFI_ACCESS_DENIED or the status
};

// The whole file, read at once; a file that reads shorter than its size is an error. A name that
// no file has yet is made and deleted again, to prove that it can be saved later.
EFI_STATUS LoadWholeFile(WideView name, WHOLE_FILE& file, LOAD_PROBLEM& problem);

// Writes a new file beside `name` through `write`, and only when all of it is written and closed
// puts it in place of the old one, whose attributes it keeps but read-only. A failure leaves the
// old file as it was, and sets a status message where it has one: "Directory Can Not Be Saved",
// "Create File Failed" or "Write File Failed". A failure to write gives EFI_LOAD_ERROR, unless
// memory ran out.
EFI_STATUS SaveFileSafely(WideView name, FunctionRef<EFI_STATUS(SHELL_FILE_HANDLE)> write);

} // namespace shell::debug1
