#include "platform/pcd/catalogue.h"

#include "base/format.h"

namespace pcd {
namespace {

EFI_PCD_TYPE TypeOf(PCD_TOKEN_WORD word)
{
    switch (word.DatumSize()) {
    case 0:
        return EFI_PCD_TYPE_PTR;
    case 1:
        return word.IsBoolean() ? EFI_PCD_TYPE_BOOL : EFI_PCD_TYPE_8;
    case 2:
        return EFI_PCD_TYPE_16;
    case 4:
        return EFI_PCD_TYPE_32;
    case 8:
        return EFI_PCD_TYPE_64;
    default:
        return EFI_PCD_TYPE_8;
    }
}

} // namespace

EFI_STATUS Catalogue::LoadPcdDatabases(DATABASE_SOURCES sources)
{
    dxeSection_ = std::move(sources.DxeSection);
    const size_t size = TRY(Database::SizeInMemory(dxeSection_));
    TRY(Require(ReadAt<EFI_GUID>(dxeSection_) == gDxeDatabaseGuid, EFI_VOLUME_CORRUPTED));
    dxeMemory_ = TRY(Allocated(PoolArray<uint8_t>::Allocate(size)));
    dxe_ = TRY(Database::Load(dxeSection_, dxeMemory_));

    if (!sources.PeiDatabase.empty()) {
        pei_ = TRY(Database::Open(sources.PeiDatabase));
        peiSection_ = sources.PeiSection;
        // The PEI phase has applied its own deltas already.
        if (pei_.SkuId() != 0 && ApplySkuDeltas(pei_.SkuId(), {}) == EFI_VOLUME_CORRUPTED)
            return EFI_VOLUME_CORRUPTED;
        dxe_.SetSkuId(pei_.SkuId());
    }

    TRY(CollectExTokens(pei_));
    return CollectExTokens(dxe_);
}

EFI_STATUS Catalogue::CollectExTokens(const Database& database)
{
    for (const PCD_EX_MAP_ENTRY& row : database.ExMap()) {
        const EX_TOKEN token = {database.GuidAt(row.GuidIndex), row.ExTokenNumber,
                                row.LocalTokenNumber};
        TRY(Require(token.Space && EntryOf(token.Local), EFI_VOLUME_CORRUPTED));
        TRY(Allocated(exTokens_.Append(token)));
    }
    return EFI_SUCCESS;
}

// kNoToken and tokens that are too high get an index that neither database has.
Catalogue::PLACE Catalogue::PlaceOf(size_t token) const
{
    const size_t index = token - 1;
    return index < pei_.TokenCount() ? PLACE{pei_, index} : PLACE{dxe_, index - pei_.TokenCount()};
}

bool Catalogue::IsPlainToken(size_t token) const
{
    const PLACE place = PlaceOf(token);
    return place.Index < place.In.PlainTokenCount();
}

std::optional<ENTRY> Catalogue::EntryOf(size_t token) const
{
    const PLACE place = PlaceOf(token);
    return place.In.EntryAt(place.Index);
}

const Catalogue::EX_TOKEN* Catalogue::FindInSpace(const EFI_GUID& space, const EX_TOKEN* from) const
{
    const EX_TOKEN* end = exTokens_.end();
    const EX_TOKEN* found =
        std::find_if(from, end, [&](auto& token) { return *token.Space == space; });
    return found == end ? nullptr : found;
}

const Catalogue::EX_TOKEN* Catalogue::FindExToken(const EFI_GUID& space, size_t number) const
{
    const EX_TOKEN* token = FindInSpace(space, exTokens_.begin());
    while (token && token->Number != number)
        token = FindInSpace(space, token + 1);
    return token;
}

size_t Catalogue::ExTokenToLocal(const EFI_GUID* space, size_t exToken) const
{
    const EX_TOKEN* token = space ? FindExToken(*space, exToken) : nullptr;
    return token ? token->Local : kNoToken;
}

EFI_STATUS Catalogue::GetNextToken(const EFI_GUID* space, size_t& token) const
{
    if (space) {
        const EX_TOKEN* current = token == kNoToken ? nullptr : FindExToken(*space, token);
        TRY(Require(current || token == kNoToken, EFI_NOT_FOUND));
        const EX_TOKEN* next = FindInSpace(*space, current ? current + 1 : exTokens_.begin());
        token = next ? next->Number : kNoToken;
        return Require(next != nullptr, EFI_NOT_FOUND);
    }

    TRY(Require(token == kNoToken || IsPlainToken(token), EFI_NOT_FOUND));
    while (++token <= TokenCount()) {
        if (IsPlainToken(token))
            return EFI_SUCCESS;
    }
    token = kNoToken;
    return EFI_NOT_FOUND;
}

EFI_STATUS Catalogue::GetNextTokenSpace(const EFI_GUID*& space) const
{
    const EX_TOKEN* current = space ? FindInSpace(*space, exTokens_.begin()) : nullptr;
    TRY(Require(current || !space, EFI_NOT_FOUND));

    // A space takes its turn where its first token stands.
    for (const EX_TOKEN* next = current ? current + 1 : exTokens_.begin(); next != exTokens_.end();
         next++) {
        if (FindInSpace(*next->Space, exTokens_.begin()) == next) {
            space = next->Space;
            return EFI_SUCCESS;
        }
    }
    space = nullptr;
    return EFI_NOT_FOUND;
}

Result<EFI_PCD_INFO> Catalogue::GetInfo(const EFI_GUID* space, size_t token) const
{
    const bool aboutSpace = token == kNoToken;
    if (!space && aboutSpace)
        return EFI_PCD_INFO();
    if (space) {
        const EX_TOKEN* found =
            aboutSpace ? FindInSpace(*space, exTokens_.begin()) : FindExToken(*space, token);
        token = found ? found->Local : kNoToken;
    } else if (!IsPlainToken(token)) {
        return EFI_NOT_FOUND;
    }

    const ENTRY entry = TRY(Require(EntryOf(token), EFI_NOT_FOUND));
    EFI_PCD_INFO info =
        aboutSpace ? EFI_PCD_INFO() : EFI_PCD_INFO{TypeOf(entry.Word), entry.Size()};
    const PLACE place = PlaceOf(token);
    if (const auto name = place.In.NameAt(place.Index))
        info.PcdName = TRY(Allocated(
            Format<char>(aboutSpace ? "%a" : "%a.%a", name->Space, name->Name).Release()));
    return info;
}

// Finds both records before it applies either, so that a failure changes nothing.
EFI_STATUS Catalogue::ApplySkuDeltas(uint64_t id, Bytes peiSection)
{
    SkuDeltas peiDeltas;
    SkuDeltas dxeDeltas;
    if (!peiSection.empty())
        peiDeltas = TRY(pei_.FindSkuDeltas(Database::DeltaRecordsIn(peiSection), id));
    if (const Bytes records = Database::DeltaRecordsIn(dxeSection_);
        !records.empty() || !IsAligned(dxeSection_.Size(), kDeltaRecordAlignment))
        dxeDeltas = TRY(dxe_.FindSkuDeltas(records, id));
    pei_.Apply(peiDeltas);
    dxe_.Apply(dxeDeltas);
    return EFI_SUCCESS;
}

void Catalogue::SetSku(uint64_t id)
{
    if (GetSku() == 0 && id != 0 && dxe_.KnowsSku(id) && !IsError(ApplySkuDeltas(id, peiSection_)))
        dxe_.SetSkuId(id);
}

} // namespace pcd
