// A FAT volume made by mkfs.fat and mounted, with short ways to do things to its files.
#pragma once

#include "tests/unit/standin/storage/workshop.h"

// Needs mkfs.fat and fsck.fat on the host. Format or Insert must come before the other helpers,
// since they work through Root.
class Fat : public Workshop {
protected:
    // `filling` are commands that work on "image" before it is mounted.
    void Format(const std::string& options = "-F 12 -s 1 image 1024",
                const std::string& filling = "true")
    {
        Insert(Make("mkfs.fat -C " + options + " && " + filling));
    }

    void Insert(Data image)
    {
        // Root is a handle on the old volume, so it is let go before emplace destroys the disk
        // beneath it.
        Root = File();
        Medium.emplace(std::move(image));
        Root = *Medium->Mount();
    }

    // Also leaves the image for mtools. A complaint of any kind is a third line.
    void ExpectClean()
    {
        Save("image", Medium->Image);
        const std::string report = Run("fsck.fat -n image");
        EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 2) << report;
    }

    // Writes from the start and never shortens, so a longer file already there keeps its tail.
    // Close's status is returned, as an error may first appear there.
    EFI_STATUS Put(const char16_t* path, const Data& data) const
    {
        File file = TRY(Root.Open(path, kFileCreate));
        TRY(file.Write(data));
        return file.Close();
    }

    Result<Data> Get(const char16_t* path) const
    {
        const File file = TRY(Root.Open(path));
        const PoolPtr<EFI_FILE_INFO> info = TRY(file.Info());
        // One byte more than the reported size, so a read that runs past it is noticed; an empty
        // file gets a buffer too.
        Data data(info->FileSize + 1);
        const size_t size = TRY(file.Read(data));
        data.resize(size);
        return data;
    }

    EFI_STATUS MakeDirectory(const char16_t* path) const
    {
        return Root.Open(path, kFileCreate, EFI_FILE_DIRECTORY).Status();
    }

    EFI_STATUS Delete(const char16_t* path) const
    {
        File file = TRY(Root.Open(path, kFileReadWrite));
        return file.Delete();
    }

    // Reads the record, edits it and sends it back with the name behind the fixed part. An empty
    // newName keeps the current one, so nothing is renamed.
    template <typename EDIT>
    static EFI_STATUS ChangeInfo(const File& file, EDIT edit, WideView newName = {})
    {
        const PoolPtr<EFI_FILE_INFO> info = TRY(file.Info());
        edit(*info);
        const std::u16string name(newName.empty() ? info->FileName : newName);
        Data record(sizeof(*info) + WideSize(name.c_str()));
        ByteWriter(record).Write(BytesOf(*info)).Write(name);
        return file.Get()->SetInfo(file.Get(), &gFileInfoGuid, record.size(), record.data());
    }

    static EFI_STATUS Resize(const File& file, uint64_t size)
    {
        return ChangeInfo(file, [size](EFI_FILE_INFO& info) { info.FileSize = size; });
    }

    // A rename through SetInfo; a path in the new name moves the file to another directory.
    EFI_STATUS Move(const char16_t* from, WideView to) const
    {
        const File file = TRY(Root.Open(from, kFileReadWrite));
        return ChangeInfo(
            file, [](EFI_FILE_INFO&) {}, to);
    }

    uint64_t FreeSpace() const { return (*Root.Info<EFI_FILE_SYSTEM_INFO>())->FreeSpace; }

    std::vector<std::u16string> List(const char16_t* path) const
    {
        std::vector<std::u16string> names;
        const File directory = *Root.Open(path);
        // A null entry marks the end of the directory.
        while (const PoolPtr<EFI_FILE_INFO> entry = *directory.ReadEntry())
            names.emplace_back(entry->FileName);
        return names;
    }

    static Data Pattern(size_t size, uint32_t seed = 1)
    {
        Data data(size);
        // A linear congruential generator, of which the top byte is taken because the low bits
        // repeat quickly. Seed 1 becomes 1015568748, whose top byte is 60.
        for (uint8_t& byte : data)
            byte = (seed = seed * 1664525 + 1013904223) >> 24;
        return data;
    }

    // Declared before Root, so that Root is destroyed first.
    std::optional<MemoryDisk> Medium;
    File Root;
};
