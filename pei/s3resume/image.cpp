// S3ResumePeim: brings the machine back from suspend to RAM, when the DXE loader asks it to.
#include "pei/lib/memory_layout.h"
#include "pei/lib/peim_entry.h"
#include "pei/s3resume/resume.h"
#include "uefi/ppi/s3_resume2.h"

namespace s3resume {
namespace {

static_assert(sizeof(SAVED_RECORD_TABLE) <= pei::kSavedRecordTable.Size);

SAVED_RECORD_TABLE& Table()
{
    return *PointerTo<SAVED_RECORD_TABLE>(pei::kSavedRecordTable.Base);
}

EFI_STATUS S3RestoreConfig2(EFI_PEI_S3_RESUME2_PPI*)
{
    Resume(Table());
}

constexpr EFI_PEI_S3_RESUME2_PPI kResume = {S3RestoreConfig2};
constexpr auto kResumeDescriptor = DescribePpi(kResume);

} // namespace
} // namespace s3resume

EFI_STATUS PeimMain(EFI_PEI_FILE_HANDLE)
{
    s3resume::SavedRecordTableStartup(s3resume::Table());
    return InvokeInstallPpi(s3resume::kResumeDescriptor);
}
