// Tidying backslash-separated file paths, which may begin with a mapping such as "fs0:".
#pragma once

#include "base/pool_string.h"

constexpr char16_t kPathSeparator = u'\\';

// Cuts the path behind the '\' or ':' that precedes its last element. False, with the path
// unchanged, when there is no such place.
bool PathDropLastElement(WideString& path);

// Turns '/' into '\' and resolves doubled separators, "." and "..". A ".." at the root is dropped;
// one that climbs out of a relative path is kept.
void PathNormalize(WideString& path);
