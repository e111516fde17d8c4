// Reads, changes and deletes everything on a FAT volume that begins with the input.
#include "tests/support/fake_firmware.h"
#include "tests/support/memory_disk.h"

static void Rename(const File& file, WideView name)
{
    const auto info = file.Info();
    if (!info)
        return;
    (*info)->FileSize /= 2;
    std::vector<uint8_t> record(sizeof(EFI_FILE_INFO) + (name.size() + 1) * sizeof(char16_t));
    ByteWriter(record).Write(BytesOf(**info)).Write(name);
    file.Get()->SetInfo(file.Get(), &gFileInfoGuid, record.size(), record.data());
}

static void Exercise(const File& directory, int& budget)
{
    uint8_t data[1500] = {};
    if (const auto file = directory.Open(u"A new file", kFileCreate))
        file->Write(data);
    while (const PoolPtr<EFI_FILE_INFO> entry = directory.ReadEntry().ValueOr({})) {
        if (--budget < 0)
            return;
        Result<File> file = directory.Open(entry->FileName, kFileReadWrite);
        if (!file || entry->FileName[0] == '.')
            continue;
        if (entry->Attribute & EFI_FILE_DIRECTORY)
            Exercise(*file, budget);
        else if (file->Read(data))
            file->Write(data);
        Rename(*file, u"\\moved to the root");
        file->Delete();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FakeFirmware firmware;
    std::vector<uint8_t> image(64 * kKiB);
    CopyBytes(image, {data, size});
    MemoryDisk disk(std::move(image));
    if (const Result<File> root = disk.Mount()) {
        int budget = 50;
        Exercise(*root, budget);
        if (root->Info<EFI_FILE_SYSTEM_INFO>())
            root->Get()->SetInfo(root->Get(), &gFileSystemVolumeLabelGuid, sizeof(u"L"), u"L");
    }
    return 0;
}
