// Any bytes as a firmware volume, read as the DXE core reads one: its files in turn, by kind and by
// name, and the sections it hands out. Whatever it finds must lie within what holds it.
#include "base/firmware_volume.h"

namespace {

constexpr EFI_SECTION_TYPE kSectionsAskedFor[] = {
    EFI_SECTION_PE32,      EFI_SECTION_USER_INTERFACE, EFI_SECTION_RAW,
    EFI_SECTION_DXE_DEPEX, EFI_SECTION_VERSION,        EFI_SECTION_FIRMWARE_VOLUME_IMAGE};
constexpr size_t kInstancesAskedFor = 3;

void RequireWithin(Bytes part, Bytes whole)
{
    if (part.data() < whole.data() || part.data() + part.size() > whole.data() + whole.size())
        __builtin_trap();
}

void ReadFile(const FirmwareVolume& volume, const FFS_FILE& file)
{
    RequireWithin(file.Data, volume.Span());
    (void)volume.AttributesOf(file);
    const std::optional<FFS_FILE> found = volume.FindFile(file.Name());
    if (!found || volume.FileAt(file.Header)->Data.data() != file.Data.data())
        __builtin_trap();

    SectionReader sections(file.Data);
    while (const std::optional<FFS_SECTION> section = sections.Next()) {
        RequireWithin(section->Whole, file.Data);
        RequireWithin(section->Data, section->Whole);
    }
    for (const EFI_SECTION_TYPE type : kSectionsAskedFor) {
        for (size_t instance = 0; instance < kInstancesAskedFor; instance++) {
            const std::optional<Bytes> data = FindFileSection(file, type, instance);
            if (!data)
                break;
            RequireWithin(*data, file.Data);
            const Bytes again = SectionDataAt(data->data(), type);
            if (again.data() != data->data() || again.size() != data->size())
                __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<FirmwareVolume> volume = FirmwareVolume::In({data, size});
    if (!volume)
        return 0;
    RequireWithin(volume->Span(), {data, size});
    (void)volume->Name();
    (void)volume->UsedSize();
    (void)volume->Alignment();

    for (auto file = volume->NextFile(); file; file = volume->NextFile(file->Header))
        ReadFile(*volume, *file);
    for (auto file = volume->NextFileOfType(EFI_FV_FILETYPE_DRIVER); file;
         file = volume->NextFileOfType(EFI_FV_FILETYPE_DRIVER, file->Header)) {
        if (file->Type() != EFI_FV_FILETYPE_DRIVER)
            __builtin_trap();
    }
    return 0;
}
