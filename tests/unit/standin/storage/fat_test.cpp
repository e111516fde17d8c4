/*
 * Drives the FAT volume code over disk images in memory and lets the host's disk tools make those
 * images and judge the results. Most cases follow one path: format, change the volume through Put,
 * Move or an open handle, then compare what comes back with the bytes that went in. Medium holds
 * the image and counts reads and writes, so some cases also bound how often the disk is asked.
 * FatFaults repeats one piece of work from a stored image while writes or allocations fail at
 * successive points.
 */
#include "tests/unit/standin/storage/fat_fixture.h"

namespace {

using namespace standin::storage::fat;
using Names = std::vector<std::u16string>;
using testing::IsSubstring;

TEST_F(Fat, ReadsWhatMtoolsWrote)
{
    Save("data", Pattern(70000));
    // One sector per cluster spreads the 70000 bytes over 137 clusters of 512 bytes, so reading
    // them back follows a long chain. The names mix cases, a non-ASCII name and spaces; the
    // folder's short alias AFOLDE~1 is used as a path below.
    Format("-F 16 -s 1 -n DISK image 9000",
           "mmd -i image '::/A folder' && for name in lower.txt UPPER.TXT 'Exactly13.txt' ÄÖ.TXT; "
           "do mcopy -i image data \"::/A folder/$name\"; done");
    EXPECT_EQ(List(u"\\"), Names{u"A folder"});
    EXPECT_EQ(List(u"a FOLDER"),
              (Names{u".", u"..", u"lower.txt", u"UPPER.TXT", u"Exactly13.txt", u"ÄÖ.TXT"}));
    EXPECT_EQ(*Get(u"AFOLDE~1\\äö.txt"), Pattern(70000));
    EXPECT_EQ(WideView((*Root.Info<EFI_FILE_SYSTEM_INFO>())->VolumeLabel), u"DISK");
    // Listing, reading and asking for the volume's information must leave the disk untouched.
    EXPECT_EQ(Medium->Writes, 0);
}

TEST_F(Fat, FollowsPathsFromDirectoriesAndFiles)
{
    Format();
    ASSERT_EQ(MakeDirectory(u"d\\"), EFI_SUCCESS);
    ASSERT_EQ(Put(u"d\\f", {}), EFI_SUCCESS);
    const File file = *Root.Open(u"d\\f");
    // Paths start at the open file itself: "." is f, ".." its folder d, and a leading backslash
    // starts again from the root. The last one also shows that case is ignored and that trailing
    // dots and spaces are dropped.
    const std::pair<const char16_t*, WideView> found[] = {{u"", u"f"},   {u".", u"f"},
                                                          {u"..", u"d"}, {u"..\\..", u""},
                                                          {u"\\", u""},  {u"\\D\\.\\F. ", u"f"}};
    for (const auto& [path, name] : found)
        EXPECT_EQ(WideView((*file.Open(path)->Info())->FileName), name);
    // The root has no parent, and a name must exist even if ".." follows it, so \x\.. is not
    // shortened to the root. A file cannot be passed through like a folder, and a wildcard finds
    // nothing.
    for (const char16_t* path : {u"\\..", u"x", u"\\x\\..", u"\\d\\f\\g", u"\\*", u"\\..."})
        EXPECT_EQ(file.Open(path).Status(), EFI_NOT_FOUND);

    EXPECT_EQ(Put(u"d\\f\\g", {}), EFI_NOT_FOUND);
    EXPECT_EQ(Put(u"new\\f", {}), EFI_NOT_FOUND); // creating makes no folder on the way
    EXPECT_EQ(Put(u"a?", {}), EFI_INVALID_PARAMETER);
    // A long name holds at most 255 UTF-16 units, so 256 is refused as a bad name and 255 is
    // accepted.
    EXPECT_EQ(Put(std::u16string(256, 'x').c_str(), {}), EFI_INVALID_PARAMETER);
    EXPECT_EQ(Put(std::u16string(255, 'x').c_str(), {}), EFI_SUCCESS);
    // \D is the existing folder d when case is ignored, so the move would replace it. The next
    // move stays in the folder and changes just the case of the name; the entry must not count as
    // a clash with itself.
    EXPECT_EQ(Move(u"d\\f", u"\\D"), EFI_ACCESS_DENIED);
    EXPECT_EQ(Move(u"d\\f", u"F"), EFI_SUCCESS);
    EXPECT_EQ(List(u"d"), (Names{u".", u"..", u"F"}));
    ExpectClean();
}

TEST_F(Fat, StoresAttributesTimesAndTheLabel)
{
    Format("-F 32 -s 1 image 40000");
    Put(u"f", Pattern(10));
    const File reader = *Root.Open(u"f");
    const auto protect = [](EFI_FILE_INFO& info) {
        info.Attribute = EFI_FILE_READ_ONLY | EFI_FILE_HIDDEN;
        info.ModificationTime = {.Year = 1999, .Month = 12, .Day = 31, .Hour = 23, .Minute = 59};
    };
    // A handle opened with the default mode may change attributes and times, but neither size nor
    // data. Once the file is marked read-only, opening it anew for writing fails too.
    EXPECT_EQ(ChangeInfo(reader, protect), EFI_SUCCESS);
    EXPECT_EQ(Resize(reader, 0), EFI_ACCESS_DENIED);
    EXPECT_EQ(reader.Write(Pattern(1)), EFI_ACCESS_DENIED);
    EXPECT_EQ(Root.Open(u"f", kFileReadWrite).Status(), EFI_ACCESS_DENIED);

    // The label belongs to the volume, yet it can be set through the handle of an ordinary file.
    const auto label = [&](const char16_t* text) {
        return reader.Get()->SetInfo(reader.Get(), &gFileSystemVolumeLabelGuid, WideSize(text),
                                     text);
    };
    // A label has room for 11 characters and this text has 12.
    EXPECT_EQ(label(u"twelve chars"), EFI_INVALID_PARAMETER);
    EXPECT_EQ(label(u"NEW LAB"), EFI_SUCCESS);
    ExpectClean();
    EXPECT_PRED_FORMAT2(IsSubstring, "HR", Run("mattrib -i image ::/f"));
    EXPECT_PRED_FORMAT2(IsSubstring, "1999-12-31  23:59", Run("mdir -a -i image"));
    EXPECT_PRED_FORMAT2(IsSubstring, "is NEW LAB", Run("mlabel -s -i image"));
    EXPECT_EQ(label(u""), EFI_SUCCESS);
    ExpectClean();
    EXPECT_PRED_FORMAT2(IsSubstring, "no label", Run("mlabel -s -i image"));
}

TEST_F(Fat, AFullVolumeOrRootLosesNothing)
{
    // Sixteen root entries of 32 bytes fill one sector. A name of 200 characters needs 16
    // long-name entries of 13 characters each and a short entry, 17 in all, so it cannot fit even
    // in an empty root.
    Format("-F 12 -s 1 -r 16 image 256");
    const uint64_t room = FreeSpace();
    Put(u"A", Pattern(600));
    // The room was measured before A existed, so one byte more cannot fit even if A's own clusters
    // are given back. The old 600 bytes must survive the failed replacement.
    EXPECT_EQ(Put(u"A", Pattern(room + 1, 2)), EFI_VOLUME_FULL);
    // FAT stores sizes in 32 bits, so 5 GiB must be refused and not cut down to 1 GiB.
    EXPECT_EQ(Resize(*Root.Open(u"A", kFileReadWrite), 5 * kGiB), EFI_VOLUME_FULL);
    EXPECT_EQ(*Get(u"A"), Pattern(600));
    EXPECT_EQ(MakeDirectory(std::u16string(200, 'x').c_str()), EFI_VOLUME_FULL);
    // Exactly the measured room still fits, which shows that the failures above kept no clusters
    // and that a replacement may use those of the file it replaces.
    EXPECT_EQ(Put(u"A", Pattern(room)), EFI_SUCCESS);
    ExpectClean();
    EXPECT_EQ(Delete(u"A"), EFI_SUCCESS);
    EXPECT_EQ(FreeSpace(), room);
}

TEST_F(Fat, HandlesOutliveTheirFileAndTheirDisk)
{
    Format();
    const File orphan = *Root.Open(u"gone", kFileCreate);
    orphan.Write(Pattern(600));
    EXPECT_EQ(Delete(u"gone"), EFI_SUCCESS);
    EXPECT_EQ(orphan.Write(Pattern(1)), EFI_DEVICE_ERROR);

    // A second disk on the heap can be freed while a file on it is still open. The image is copied
    // after the unmount and before the delete, because it goes away with the disk.
    MemoryDisk* disk = new MemoryDisk(Medium->Image);
    VolumeRef volume = *Volume::Mount(disk->AsDisk());
    File file = *File(*FileHandle::OpenRoot(*volume)).Open(u"f", kFileCreate);
    file.Write(Pattern(600));
    volume->Unmount();
    volume.reset();
    Medium->Image = disk->Image;
    delete disk;
    // The handle has outlived both the volume reference and the disk, so it must answer without
    // reaching for the freed disk. The 600 bytes written before the unmount have to be in the
    // copied image.
    EXPECT_EQ(file.Write(Pattern(1)), EFI_NO_MEDIA);
    EXPECT_EQ(file.Delete(), EFI_WARN_DELETE_FAILURE);
    ExpectClean();
    EXPECT_EQ(Run("mtype -i image ::/f").size(), 600);
}

TEST_F(Fat, AsksLittleOfTheDisk)
{
    Format("-F 16 -s 1 image 9000");
    Put(u"big", Pattern(2 * kMiB));
    MakeDirectory(u"d");
    // The names differ in their last character alone, which is not ASCII, so their short aliases
    // compete. Each name of 14 characters takes two long entries and a short one, 96 bytes, so
    // 2000 of them fill 375 sectors.
    for (char16_t i = 0; i < 2000; i++)
        ASSERT_EQ(Put((std::u16string(u"d\\similar name ") + char16_t(u'一' + i)).c_str(), {}),
                  EFI_SUCCESS);
    ExpectClean();

    Insert(Medium->Image);
    EXPECT_EQ(Get(u"big")->size(), 2 * kMiB);
    for (const std::u16string& name : List(u"d"))
        ASSERT_TRUE(Root.Open((u"d\\" + name).c_str()));
    // Fewer than ten reads must serve 2 MiB of file, the listing and an open of each name, so
    // neither clusters nor directory sectors can be fetched one by one.
    EXPECT_LT(Medium->Reads, 10);
}

// A copy asks for a little at a time. The file lies in short runs between another's, then in a long
// one, and a write through another handle comes between the reads.
TEST_F(Fat, ReadsAFileOfManyRunsInFewRequests)
{
    constexpr size_t kPiece = 4 * kKiB;
    Format("-F 16 -s 1 image 9000");
    Data whole;
    {
        // The inner block closes both writing handles before the image is inserted again.
        const File file = *Root.Open(u"file", kFileCreate);
        const File other = *Root.Open(u"other", kFileCreate);
        for (uint32_t run = 0; run < 8; run++) {
            const Data part = Pattern(2 * kPiece, run);
            whole.insert(whole.end(), part.begin(), part.end());
            ASSERT_EQ(file.Write(part), EFI_SUCCESS);
            ASSERT_EQ(other.Write(part), EFI_SUCCESS);
        }
        const Data rest = Pattern(kMiB + 100, 9);
        whole.insert(whole.end(), rest.begin(), rest.end());
        ASSERT_EQ(file.Write(rest), EFI_SUCCESS);
    }
    Insert(Medium->Image);
    Medium->Reads = 0;

    const File reader = *Root.Open(u"file");
    const File writer = *Root.Open(u"file", kFileReadWrite);
    const Data changed = Pattern(kPiece, 10);
    Data read;
    // A read of zero bytes ends the loop. After the first piece the other handle replaces bytes
    // 4096 to 8191, which the reader may already have fetched ahead; it must still return the new
    // ones.
    for (Data piece(kPiece); const size_t size = *reader.Read(piece);) {
        read.insert(read.end(), piece.begin(), piece.begin() + size);
        if (read.size() == kPiece) {
            ASSERT_EQ(writer.SetPosition(kPiece), EFI_SUCCESS);
            ASSERT_EQ(writer.Write(changed), EFI_SUCCESS);
            std::copy(changed.begin(), changed.end(), whole.begin() + kPiece);
        }
    }
    EXPECT_TRUE(read == whole);
    // The file has 65536 + 1048576 + 100 = 1114212 bytes, or 272 whole pieces, so fewer than 34
    // requests are allowed.
    EXPECT_LT(Medium->Reads, whole.size() / kPiece / 8);
}

// A copy gives a little at a time. The disk sees the file in few requests, a write that goes back
// and another handle's reads see what is held back, and Flush leaves it all on the disk.
TEST_F(Fat, GathersSmallWritesIntoFewRequests)
{
    constexpr size_t kPiece = 4 * kKiB;
    Format("-F 16 -s 1 image 9000");
    Data whole = Pattern(kMiB + 100);
    const File writer = *Root.Open(u"file", kFileCreate);
    const File reader = *Root.Open(u"file");
    Medium->Writes = 0;
    for (size_t at = 0; at < whole.size(); at += kPiece) {
        // The last piece starts at 1048576 and has just 100 bytes.
        const Bytes piece = Bytes(whole).subspan(at, std::min(kPiece, whole.size() - at));
        ASSERT_EQ(writer.Write(piece), EFI_SUCCESS);
    }
    const Data changed = Pattern(kPiece, 2);
    // This is 1048676 - 4096 - 50 = 1044530, which lies 50 bytes into a sector and a piece. The
    // change therefore overlaps two earlier writes and leaves the file's last 50 bytes alone.
    const uint64_t changedAt = whole.size() - kPiece - 50;
    ASSERT_EQ(writer.SetPosition(changedAt), EFI_SUCCESS);
    ASSERT_EQ(writer.Write(changed), EFI_SUCCESS);
    std::copy(changed.begin(), changed.end(), whole.begin() + changedAt);

    Data read;
    for (Data piece(kPiece); const size_t size = *reader.Read(piece);)
        read.insert(read.end(), piece.begin(), piece.begin() + size);
    EXPECT_TRUE(read == whole);
    const auto readChanged = [&] {
        Data piece(kPiece);
        reader.SetPosition(changedAt);
        // A failed read becomes an empty piece, which then differs from the expected bytes.
        piece.resize(reader.Read(piece).ValueOr(0));
        return piece;
    };
    EXPECT_EQ(readChanged(), changed);
    EXPECT_EQ(writer.Flush(), EFI_SUCCESS);
    EXPECT_EQ(readChanged(), changed);
    // 1048676 bytes make 256 whole pieces, so fewer than 32 writes are allowed, those of the Flush
    // included.
    EXPECT_LT(Medium->Writes, whole.size() / kPiece / 8);
    ExpectClean();
    Insert(Medium->Image);
    EXPECT_EQ(*Get(u"file"), whole);
}

TEST_F(Fat, DamageGivesErrors)
{
    Format("-F 16 -s 1 image 9000");
    Put(u"F", Pattern(2000)); // clusters 2 to 5
    MakeDirectory(u"D");      // 6
    MakeDirectory(u"D\\E");
    const Data sound = Medium->Image;
    const GEOMETRY geometry = *ReadGeometry(Medium->AsDisk());
    const auto damage = [&](uint64_t offset, uint16_t value) {
        Data image = sound;
        WriteAt(image, offset, value);
        return image;
    };

    // Each value replaces the link from cluster 4 to 5. In turn they are a free cluster, a
    // reserved number, a step back to 3, a link to itself, a number past the volume's end, the
    // bad-cluster mark and an early end. With the last, three clusters hold 1536 bytes where the
    // entry promises 2000.
    for (const uint16_t next : {0, 1, 3, 4, 0x7000, 0xFFF7, 0xFFFF}) {
        Insert(damage(geometry.TableOffset + 4 * sizeof(next), next));
        EXPECT_EQ(Get(u"F").Status(), EFI_VOLUME_CORRUPTED) << next;
        EXPECT_EQ(Put(u"F", Pattern(1)), EFI_VOLUME_CORRUPTED) << next;
    }
    // Entries 0 and 1 of D are "." and "..", so entry 2 is its subfolder. Pointing that at cluster
    // 6 makes the folder contain itself, which must be an error and not an endless descent.
    Insert(damage(geometry.OffsetOf(6) + 2 * sizeof(ENTRY) + offsetof(ENTRY, ClusterLow), 6));
    EXPECT_EQ(Root.Open(u"D\\E\\E").Status(), EFI_VOLUME_CORRUPTED);

    // Each field contradicts the rest: 3 sectors per cluster is no power of two, 60000 sectors
    // exceed the 18000 of the image, 20 cannot hold the tables, and a one-sector table has just
    // 256 entries. Values are 16 bits wide, so the 3 also clears the byte after its field.
    const std::pair<size_t, uint16_t> fields[] = {
        {offsetof(BOOT_SECTOR, SectorSize), 0},      {offsetof(BOOT_SECTOR, SectorsPerCluster), 3},
        {offsetof(BOOT_SECTOR, RootEntries), 0},     {offsetof(BOOT_SECTOR, TotalSectors16), 60000},
        {offsetof(BOOT_SECTOR, TotalSectors16), 20}, {offsetof(BOOT_SECTOR, TableSectors16), 1},
    };
    for (const auto& [offset, value] : fields)
        EXPECT_FALSE(MemoryDisk(damage(offset, value)).Mount()) << offset;
}

class FatFaults : public Fat {
protected:
    FatFaults()
    {
        Format("-F 12 -s 1 image 128");
        MakeDirectory(u"d");
        Put(u"d\\precious", Pattern(3000));
        Put(u"junk", Pattern(900));
        Start = Medium->Image;
    }

    // The first failure stops the chain, so the volume can be left after any of these steps.
    bool Work() const
    {
        return MakeDirectory(u"new") == EFI_SUCCESS &&
               Put(kCopy.c_str(), Pattern(1500)) == EFI_SUCCESS &&
               Move(u"d", u"\\new\\moved") == EFI_SUCCESS && Delete(u"junk") == EFI_SUCCESS;
    }

    // Judges the volume after inserting the image again. The precious file must be whole at its
    // new or old place; the copy may be missing, empty or whole, but never partial. A clean volume
    // is demanded here just after full success, since an interrupted step may leave clusters
    // unused.
    void ExpectNothingLost(bool succeeded)
    {
        Insert(Medium->Image);
        const Result<Data> moved = Get(u"new\\moved\\precious");
        EXPECT_EQ(Data(moved ? *moved : Get(u"d\\precious").ValueOr({})), Pattern(3000));
        const Result<Data> copy = Get(kCopy.c_str());
        EXPECT_TRUE(copy ? copy->empty() || *copy == Pattern(1500)
                         : copy.Status() == EFI_NOT_FOUND);
        if (succeeded) {
            EXPECT_TRUE(moved && copy && !copy->empty() && !Get(u"junk"));
            ExpectClean();
        }
    }

    // At 200 characters the name takes 17 entries, 544 bytes, more than one 512-byte cluster.
    const std::u16string kCopy = u"new\\" + std::u16string(200, 'c'); // makes its directory grow
    Data Start;
};

TEST_F(FatFaults, AFailedWriteOrACutLosesNothing)
{
    // One failure is a passing fault, after which later writes work again; a thousand stand for a
    // disk that is cut off from that point on.
    for (const size_t failures : {1, 1000}) {
        for (size_t first = 0;; first++) {
            Insert(Start);
            Medium->FailingWrites[0] = first;
            Medium->FailingWrites[1] = first + failures;
            const bool succeeded = Work();
            // Read before ExpectNothingLost inserts the image again. If the work makes N writes,
            // the run with first equal to N meets no fault and ends the loop.
            const bool wasHit = Medium->Writes > first;
            ExpectNothingLost(succeeded);
            if (!wasHit)
                break;
        }
    }
}

TEST_F(FatFaults, AFailedAllocationLeavesACleanVolume)
{
    Firmware.SweepAllocations([&] {
        // The old root handle is let go before the disk under it is replaced.
        Root = File();
        Medium.emplace(Start);
        Root = Medium->Mount().ValueOr({});
        const bool succeeded = Root && Work();
        EXPECT_TRUE(succeeded || Firmware.AnAllocationFailed());
        // The checks allocate too, so failures are switched off before they run. Unlike a failed
        // write, a failed allocation must leave the volume clean even when the work stops halfway.
        Firmware.FailAllocationAfter(SIZE_MAX);
        ExpectNothingLost(succeeded);
        ExpectClean();
    });
}

} // namespace
