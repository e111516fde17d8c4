// Full names of files, and what they lead to. Nothing here takes a name for a pattern.
#pragma once

#include "base/path.h"
#include "shell/commands/standard/level2/commands.h"
#include "shell/support/file_list.h"

namespace shell::level2 {

// Normalised, without quotes, and from a mapping's root. EFI_NOT_FOUND when that needs a current
// directory and there is none.
Result<WideString> MakeFullPath(WideView name);

// With exactly one separator between the two.
Result<WideString> JoinPathAndName(WideView directory, WideView name);

// Complains, and gives `otherwise`, when there is none.
Result<const char16_t*> RequireCurrentDirectory(const Call& call, EFI_STATUS otherwise);

// In the file system's order and not opened, "." and ".." too.
Result<FileList> EntriesOf(WideView directory);

Result<File> OpenVolumeOf(WideView fullPath);

// A volume may have several mappings, and a file a short name beside its long one. So whether two
// names mean one file shows only in where they lead.
struct PLACE {
    EFI_HANDLE Volume;
    WideString Path;             // the real names in upper case, each followed by a separator
    PoolPtr<EFI_FILE_INFO> Info; // null when nothing is there
    bool HasParent = true;

    bool IsRoot() const { return Path.IsEmpty(); }
    bool IsDirectory() const { return Info && shell::IsDirectory(*Info); }

    // Whether `other` is this place or lies below it.
    bool Holds(const PLACE& other) const
    {
        return Volume == other.Volume && other.Path.View().starts_with(Path.View());
    }
};

// EFI_NOT_FOUND when the mapping leads to no file system.
Result<PLACE> PlaceOf(WideView fullPath);

Result<bool> HoldsCurrentDirectory(const PLACE& place);

} // namespace shell::level2
