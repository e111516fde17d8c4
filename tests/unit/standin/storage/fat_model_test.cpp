// Random operations on each kind of FAT, against a model; mtools and fsck.fat judge the result.
#include <map>
#include <random>

#include "tests/unit/standin/storage/fat_fixture.h"

namespace {

using Path = std::u16string;

class FatModel : public Fat, public testing::WithParamInterface<const char*> {
protected:
    size_t Below(size_t limit) { return random_() % limit; }

    // Gives an empty path for the root, which is chosen one time in eight and whenever no other
    // directory exists. For files, an empty path means there are none.
    Path Pick(bool directory)
    {
        std::vector<Path> paths;
        for (const auto& [path, data] : model_) {
            if (data.has_value() != directory)
                paths.push_back(path);
        }
        return paths.empty() || (directory && Below(8) == 0) ? Path() : paths[Below(paths.size())];
    }

    Path NewPath()
    {
        const Path stems[] = {u"F",       u"f",   u"A long name, number ",
                              u"é[1] ж+", u".x.", Path(70, 'n')};
        const Path endings[] = {u"", u".TXT", u".html"};
        // The serial keeps names unique. F and f would otherwise collide, as FAT ignores case when
        // comparing.
        const std::string serial = std::to_string(serial_++);
        return Pick(true) + u"\\" + stems[Below(6)] + Path(serial.begin(), serial.end()) +
               endings[Below(3)];
    }

    std::vector<Path> Subtree(const Path& top) const
    {
        std::vector<Path> paths;
        for (const auto& [path, data] : model_) {
            // The separator keeps \F10 out of the subtree of \F1.
            if (path == top || path.starts_with(top + u"\\"))
                paths.push_back(path);
        }
        return paths;
    }

    // The handle is kept open for a while, through whatever else happens to its file.
    void WriteSomewhere(const Path& path)
    {
        Data& data = *model_[path];
        // The offset may lie up to 699 bytes past the end, and the gap must read as zeros. With
        // 100 bytes, offset 600 and a piece of 50, the file grows to 650 and bytes 100 to 599 are
        // zero.
        const size_t offset = Below(data.size() + 700);
        const Data piece = Pattern(1 + Below(Below(10) == 0 ? 40000 : 1500), random_());
        File file = *Root.Open(path.c_str(), kFileReadWrite);
        file.SetPosition(offset);
        ASSERT_EQ(file.Write(piece), EFI_SUCCESS);
        data.resize(std::max(data.size(), offset + piece.size()));
        std::copy(piece.begin(), piece.end(), &data[offset]);
        // The handle that held this slot is closed by the assignment.
        open_[Below(open_.size())] = std::move(file);
    }

    void ResizeAtRandom(const Path& path)
    {
        // Empties the file at least one time in three, and otherwise shrinks or grows it to at
        // most 5998 bytes; growth adds zeros.
        model_[path]->resize(Below(3) * Below(3000));
        ASSERT_EQ(Resize(*Root.Open(path.c_str(), kFileReadWrite), model_[path]->size()),
                  EFI_SUCCESS);
    }

    void MoveAtRandom(const Path& from)
    {
        const Path to = NewPath();
        // The random target may lie inside the directory being moved, which would cut it off from
        // the tree and must be refused.
        const bool intoItself = to.starts_with(from + u"\\");
        ASSERT_EQ(Move(from.c_str(), to), intoItself ? EFI_ACCESS_DENIED : EFI_SUCCESS);
        // Subtree lists the paths before the loop starts changing keys. Moving \F1 to \D2\f3 turns
        // \F1\a into \D2\f3\a.
        for (const Path& path : intoItself ? std::vector<Path>() : Subtree(from))
            model_[to + path.substr(from.size())] = std::move(model_.extract(path).mapped());
    }

    void Remove(const Path& path)
    {
        // A file or an empty directory has only itself in its subtree. A directory with contents
        // must stay, and the driver answers with a warning, not an error.
        const bool isLeaf = Subtree(path).size() == 1;
        ASSERT_EQ(Delete(path.c_str()), isLeaf ? EFI_SUCCESS : EFI_WARN_DELETE_FAILURE);
        if (isLeaf)
            model_.erase(path);
    }

    void Step()
    {
        const Path file = Pick(false);
        const Path any = Below(3) == 0 ? Pick(true) : file;
        const size_t choice = Below(20);
        // Also taken when there is nothing to work on. An empty path in any may stand for the
        // root, which can be neither moved nor removed.
        if (choice < 4 || any.empty() || file.empty()) {
            const Path path = NewPath();
            model_[path] = Pattern(Below(2000), random_());
            ASSERT_EQ(Put(path.c_str(), *model_[path]), EFI_SUCCESS);
        } else if (choice < 5) {
            const Path path = NewPath();
            model_[path] = std::nullopt;
            ASSERT_EQ(MakeDirectory(path.c_str()), EFI_SUCCESS);
        } else if (choice < 10) {
            WriteSomewhere(file);
        } else if (choice < 12) {
            ResizeAtRandom(file);
        } else if (choice < 14) {
            MoveAtRandom(any);
        } else if (choice < 18) {
            Remove(any);
        } else {
            ASSERT_EQ(*Get(file.c_str()), *model_[file]);
        }
    }

    void ExpectWhatMtoolsExtracts()
    {
        // Reads the image that ExpectClean saved, so that must run first.
        Run("rm -rf tree && mkdir tree && mcopy -s -i image ::/ tree");
        std::map<Path, std::optional<Data>> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Folder / "tree")) {
            // Relative paths such as a/b become \a\b, the form of the model's keys.
            Path path = u"/" + entry.path().lexically_relative(Folder / "tree").u16string();
            std::replace(path.begin(), path.end(), u'/', u'\\');
            found[path] = entry.is_directory() ? std::nullopt : std::optional(Load(entry.path()));
        }
        EXPECT_TRUE(found == model_) << found.size() << " against " << model_.size();
    }

    // Fixed, so each kind of volume sees a repeatable run.
    std::mt19937 random_{7};
    size_t serial_ = 0;
    std::map<Path, std::optional<Data>> model_; // nothing for a directory
    std::array<File, 4> open_;
};

TEST_P(FatModel, LeavesWhatTheModelPredicts)
{
    Format(GetParam());
    for (int round = 0; round < 3; round++) {
        // A fatal assertion leaves just the function it is in; the wrapper stops the test before
        // the model and the volume drift further apart.
        for (int step = 0; step < 700; step++)
            ASSERT_NO_FATAL_FAILURE(Step());
        // Closes the handles still open, so that nothing they hold back is missing from the image
        // being judged.
        open_ = {};
        ExpectClean();
        ExpectWhatMtoolsExtracts();
        // Mounts a copy of the image afresh, so the next round depends on what reached the disk
        // and not on the driver's memory. The argument is copied before the old disk is destroyed.
        Insert(Medium->Image);
    }
}

// Covers the three FAT widths, larger clusters, 2048-byte sectors and a single FAT. FAT32 has no
// fixed root directory, so it takes no -r.
INSTANTIATE_TEST_SUITE_P(Kinds, FatModel,
                         testing::Values("-F 12 -s 4 -r 1024 image 8000",
                                         "-F 16 -s 1 -r 1024 image 16000",
                                         "-F 16 -S 2048 -s 1 -r 1024 -f 1 image 16000",
                                         "-F 32 -s 1 image 40000"));

} // namespace
