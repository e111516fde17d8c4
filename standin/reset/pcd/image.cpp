// Serves the numeric settings of the PEI database, which it leaves in a HOB for the DXE phase.
#include "pei/lib/hob_builder.h"
#include "pei/lib/peim_entry.h"
#include "platform/pcd/database/database.h"
#include "uefi/pi/pcd.h"

namespace standin::reset {
namespace {

// Looked up each time, because the HOB moves when permanent memory arrives.
MutableBytes ValueOf(size_t token)
{
    const auto database =
        pcd::Database::Open(GuidHobData(FindFirstGuidHob(pcd::gPeiDatabaseHobGuid)));
    const auto entry = database ? database->EntryAt(token - 1) : std::nullopt;
    return entry && !entry->Word.IsPointer() && !entry->Variable
               ? entry->Storage.value_or(MutableBytes())
               : MutableBytes();
}

template <typename T>
T Get(size_t token)
{
    return ReadAt<T>(ValueOf(token)).value_or(0);
}

template <typename T>
EFI_STATUS Set(size_t token, T value)
{
    const MutableBytes stored = ValueOf(token);
    TRY(Require(!stored.empty(), EFI_NOT_FOUND));
    return Require(stored.size() == sizeof(T) && WriteAt(stored, 0, value), EFI_INVALID_PARAMETER);
}

template <typename RESULT, typename... ARGUMENTS>
RESULT NotOffered(ARGUMENTS...)
{
    if constexpr (std::is_same_v<RESULT, EFI_STATUS>)
        return EFI_UNSUPPORTED;
    else
        return RESULT();
}

constexpr PCD_ACCESS_PPI kPpi = {{
    .SetSku = NotOffered,
    .Get8 = Get,
    .Get16 = Get,
    .Get32 = Get,
    .Get64 = Get,
    .GetPtr = NotOffered,
    .GetBool = Get,
    .GetSize = [](size_t token) { return ValueOf(token).size(); },
    .Get8Ex = NotOffered,
    .Get16Ex = NotOffered,
    .Get32Ex = NotOffered,
    .Get64Ex = NotOffered,
    .GetPtrEx = NotOffered,
    .GetBoolEx = NotOffered,
    .GetSizeEx = NotOffered,
    .Set8 = Set,
    .Set16 = Set,
    .Set32 = Set,
    .Set64 = Set,
    .SetPtr = NotOffered,
    .SetBool = Set,
    .Set8Ex = NotOffered,
    .Set16Ex = NotOffered,
    .Set32Ex = NotOffered,
    .Set64Ex = NotOffered,
    .SetPtrEx = NotOffered,
    .SetBoolEx = NotOffered,
    .CallbackOnSet = NotOffered,
    .CancelCallback = NotOffered,
    .GetNextToken = NotOffered,
    .GetNextTokenSpace = NotOffered,
}};

constexpr EFI_PEI_PPI_DESCRIPTOR kDescriptor = DescribePpi(kPpi);

} // namespace
} // namespace standin::reset

EFI_STATUS PeimMain(EFI_PEI_FILE_HANDLE file)
{
    const Bytes section = TRY(InvokeFindSectionData(EFI_SECTION_RAW, file));
    const size_t size = TRY(pcd::Database::SizeInMemory(section));
    void* memory = TRY(Allocated(AddGuidHob(pcd::gPeiDatabaseHobGuid, size)));
    TRY(pcd::Database::Load(section, MutableBytesAt(memory, size)));
    if (!pcd::Database::DeltaRecordsIn(section).empty())
        TRY(Allocated(AddGuidHobWithData(pcd::gPeiDatabaseHobGuid, section)));
    return InvokeInstallPpi(standin::reset::kDescriptor);
}
