// Questions about the package lists in the HII database.
#pragma once

#include "base/hii/package_reader.h"
#include "base/hii/protocols.h"
#include "base/pool_string.h"

// With its header.
Result<PoolArray<uint8_t>> ExportPackageList(EFI_HII_HANDLE handle);

Result<EFI_GUID> GetPackageListGuid(EFI_HII_HANDLE handle);

// In the database's order; with a GUID, only the lists that have it. Empty after any failure.
PoolArray<EFI_HII_HANDLE> CollectHiiHandles(const EFI_GUID* listGuid = nullptr);

// The first form-set opcode of each forms package, for an IfrReader. EFI_NOT_FOUND without any.
Result<Array<uint8_t>> CollectFormSetOpcodes(EFI_HII_HANDLE handle);

// What a form-set opcode says of its form set, provided that it is of this class.
std::optional<EFI_IFR_FORM_SET> FormSetOfClass(const IFR_OPCODE& opcode, const EFI_GUID& classGuid);

// Null when the list was added without one.
EFI_HANDLE DriverOfPackageList(EFI_HII_HANDLE handle);

// The text by which a goto names the list's driver. Missing when that has no device path.
WideString DriverPathTextOfPackageList(EFI_HII_HANDLE handle);
