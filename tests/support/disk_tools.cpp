/*
 * Lends an in-memory image to host programs by way of a temporary file, which is written, handed
 * to a shell, read back and removed within one call.
 */
#include "tests/support/disk_tools.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

std::string RunOnImage(std::vector<uint8_t>& image, const std::string& script)
{
    // mkstemp replaces the six X's in place, so the string must be writable.
    std::string name = std::filesystem::temp_directory_path() / "kestry-image-XXXXXX";
    const int descriptor = mkstemp(name.data());
    EXPECT_NE(descriptor, -1) << name;
    if (descriptor == -1)
        return {};
    std::FILE* file = fdopen(descriptor, "w+b");
    std::fwrite(image.data(), 1, image.size(), file);
    // Without this, bytes still in the stdio buffer would be missing from the file that the script
    // sees.
    std::fflush(file);
    const std::string command = "export PATH=$PATH:/usr/sbin f=" + name + "; " + script;
    std::FILE* output = popen(command.c_str(), "r");
    std::string text;
    for (int character; (character = std::fgetc(output)) != EOF;)
        text += static_cast<char>(character);
    EXPECT_EQ(pclose(output), 0) << script << "\n" << text;
    // The file is read through the descriptor opened at the start, so the script must edit it in
    // place and keep its size.
    std::rewind(file);
    EXPECT_EQ(std::fread(image.data(), 1, image.size(), file), image.size());
    std::fclose(file);
    std::remove(name.c_str());
    return text;
}
