// Following a path through the directories of a volume.
#pragma once

#include "standin/storage/fat/volume.h"

namespace standin::storage::fat {

// Where a path leads, whether or not something is there.
struct PLACE {
    NodeRef Base;
    WideView Name; // in the directory Base; empty if the path leads to Base itself
};

// A path that begins with a backslash starts at the root, any other at `start`. From a file, "." is
// the file and ".." its directory. The root has no "..".
Result<PLACE> FollowPath(Volume& volume, Node& start, WideView path);

} // namespace standin::storage::fat
