// Files behind the Shell protocol, kept in memory by name, with the failures that a test asks for.
#pragma once

#include <map>
#include <string>

#include "uefi/protocol/shell.h"

class FakeFiles {
public:
    struct FILE {
        std::string Data;
        uint64_t Attribute = 0;
    };

    FakeFiles();
    ~FakeFiles();

    std::map<std::u16string, FILE> Files;

    // Every open of a name that is not there gives this in place of EFI_NOT_FOUND.
    EFI_STATUS MissingNameStatus = EFI_NOT_FOUND;

    // A read gives at most this many bytes, and then nothing.
    size_t BytesBeforeShortRead = SIZE_MAX;

    // What the volume takes before it is full.
    size_t Room = SIZE_MAX;
};
