// The PEI and DXE databases as one range of tokens: numbers, token spaces, names and SKUs.
#pragma once

#include "base/array.h"
#include "platform/pcd/database/database.h"
#include "uefi/pi/pcd.h"

namespace pcd {

constexpr size_t kNoToken = 0;

struct DATABASE_SOURCES {
    MutableBytes PeiDatabase; // used in place; empty when the PEI phase left none
    Bytes PeiSection;         // empty unless the PEI database has deltas
    PoolArray<uint8_t> DxeSection;
};

class Catalogue {
public:
    // EFI_VOLUME_CORRUPTED for a bad database.
    EFI_STATUS LoadPcdDatabases(DATABASE_SOURCES sources);

    // Local tokens count from 1, through the PEI database and on through the DXE database.
    size_t TokenCount() const { return pei_.TokenCount() + dxe_.TokenCount(); }
    bool IsPlainToken(size_t token) const;
    std::optional<ENTRY> EntryOf(size_t token) const;

    // kNoToken when nothing is mapped there.
    size_t ExTokenToLocal(const EFI_GUID* space, size_t exToken) const;

    // Without a space these are about the plain tokens.
    EFI_STATUS GetNextToken(const EFI_GUID* space, size_t& token) const;
    Result<EFI_PCD_INFO> GetInfo(const EFI_GUID* space, size_t token) const;

    EFI_STATUS GetNextTokenSpace(const EFI_GUID*& space) const;

    uint64_t GetSku() const { return dxe_.SkuId(); }

    // Works once, and only for a SKU that the database lists.
    void SetSku(uint64_t id);

private:
    struct EX_TOKEN {
        const EFI_GUID* Space;
        size_t Number;
        size_t Local;
    };

    struct PLACE {
        const Database& In;
        size_t Index;
    };

    PLACE PlaceOf(size_t token) const;
    EFI_STATUS CollectExTokens(const Database& database);
    const EX_TOKEN* FindInSpace(const EFI_GUID& space, const EX_TOKEN* from) const;
    const EX_TOKEN* FindExToken(const EFI_GUID& space, size_t number) const;
    EFI_STATUS ApplySkuDeltas(uint64_t id, Bytes peiSection);

    Database pei_;
    Database dxe_;
    Bytes peiSection_;
    PoolArray<uint8_t> dxeSection_;
    PoolArray<uint8_t> dxeMemory_;
    Array<EX_TOKEN> exTokens_; // the PEI database's first
};

} // namespace pcd
