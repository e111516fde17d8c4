// A scratch folder in which the host's disk tools make images and judge them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/fake_firmware.h"
#include "tests/support/memory_disk.h"

using Data = std::vector<uint8_t>;

class Workshop : public testing::Test {
protected:
    Workshop()
    {
        // mkdtemp writes the folder's final name over the X characters, so it needs a string that
        // can be changed.
        std::string pattern = std::filesystem::temp_directory_path() / "kestry-disk-XXXXXX";
        Folder = mkdtemp(pattern.data());
    }
    ~Workshop() override { std::filesystem::remove_all(Folder); }

    // The output of a shell command, which must succeed.
    std::string Run(const std::string& command) const
    {
        // The parentheses send the output of a whole chain of commands to one file, which the next
        // call overwrites. The fixed locale keeps the tools' messages and the handling of
        // non-ASCII names the same on each host.
        const std::string line = "cd " + Folder.string() +
                                 " && export PATH=$PATH:/usr/sbin LC_ALL=C.UTF-8 && (" + command +
                                 ") >output 2>&1";
        const int status = std::system(line.c_str());
        const Data output = Load("output");
        std::string text(output.begin(), output.end());
        // A failure is recorded with the command and its output, but the caller still gets the
        // text and goes on.
        EXPECT_EQ(status, 0) << command << "\n" << text;
        return text;
    }

    Data Load(const std::filesystem::path& name) const
    {
        // The buffer is sized from the file beforehand; a missing file makes file_size throw.
        Data data(std::filesystem::file_size(Folder / name));
        std::ifstream(Folder / name, std::ios::binary)
            .read(reinterpret_cast<char*>(data.data()), std::ssize(data));
        return data;
    }

    void Save(const std::filesystem::path& name, const Data& data) const
    {
        std::ofstream(Folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), std::ssize(data));
    }

    // What a command leaves in the file "image".
    Data Make(const std::string& command) const
    {
        // Removing the old image first ensures that the result comes from this command and not
        // from an earlier one.
        Run("rm -f image && " + command);
        return Load("image");
    }

    FakeFirmware Firmware;
    std::filesystem::path Folder;
};
