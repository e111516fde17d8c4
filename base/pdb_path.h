// The name of an image's debug file, from its CodeView record.
#pragma once

#include "base/memory.h"

// `image` is a loaded PE32, PE32+ or TE image. The text lies within it; null when there is none.
const char* FindImagePdbPath(Bytes image);
