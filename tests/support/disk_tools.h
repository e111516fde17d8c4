// The host's disk tools (mtools, sfdisk, fsck.fat) at work on a disk image held in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes `image` to a scratch file, runs the shell script with $f naming that file, and reads the
// file back into `image`. Gives what the script printed.
std::string RunOnImage(std::vector<uint8_t>& image, const std::string& script);
