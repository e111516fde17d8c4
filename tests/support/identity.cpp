// A test program stands for the image of the code that is linked into it.
#include "base/image.h"

const IMAGE_IDENTITY gThisImage = {"Test", "5d0b7c0e-6a53-4a2f-9a4e-0c1f3e7b9d21"_guid, 320};
