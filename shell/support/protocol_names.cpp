#include "shell/support/protocol_names.h"

#include "shell/support/collation.h"
#include "shell/support/handle_numbers.h"
#include "shell/support/protocol_table.h"

namespace shell {
namespace {

using handle_parsing::gStrings;
using handle_parsing::Msg;

constexpr EFI_GUID gHandleParsingHiiGuid = "b8969637-81de-43af-bc9a-24d98913f2f6"_guid;
constexpr bool kSimulatorProtocolNames = true;

constinit Array<PROTOCOL_NAME_ROW> gRegisteredRows;

// Tries again each time until it has worked.
void LoadHandleParsingStrings()
{
    if (!gStrings.Handle)
        gStrings.Handle =
            RegisterHiiPackageList(gHandleParsingHiiGuid, gImageHandle, {gStrings.Packages});
}

// A registered GUID is in no other table, so one order serves every search.
const PROTOCOL_NAME_ROW* FindRow(auto wanted)
{
    LoadHandleParsingStrings();
    const ProtocolNameRows simulator =
        kSimulatorProtocolNames ? gSimulatorProtocolRows : ProtocolNameRows();
    for (ProtocolNameRows table :
         {simulator, gMainProtocolRows, ProtocolNameRows(gRegisteredRows.Span())}) {
        for (const PROTOCOL_NAME_ROW& row : table) {
            if (row.Guid != kNoGuid && wanted(row))
                return &row;
        }
    }
    return nullptr;
}

const PROTOCOL_NAME_ROW* FindProtocolNameRow(const EFI_GUID& guid)
{
    return FindRow([&guid](const PROTOCOL_NAME_ROW& row) { return row.Guid == guid; });
}

} // namespace

void HandleParsingLibraryDestructor()
{
    gRegisteredRows = {};
    ForgetHandleNumbers();
    if (gStrings.Handle)
        UnregisterHiiPackageList(std::exchange(gStrings.Handle, nullptr));
}

WideString ProtocolNameOfGuid(const EFI_GUID& guid, const char* language)
{
    const PROTOCOL_NAME_ROW* row = FindProtocolNameRow(guid);
    return row ? FetchHiiString(row->NameStringId, ViewOf(language)) : WideString::Missing();
}

Result<EFI_GUID> ProtocolGuidOfName(const char16_t* name, const char* language)
{
    const PROTOCOL_NAME_ROW* found = FindRow([&](const PROTOCOL_NAME_ROW& row) {
        const WideString candidate = FetchHiiString(row.NameStringId, ViewOf(language));
        return name && candidate && NamesEqual(candidate.CStr(), name);
    });
    if (!found)
        return EFI_NOT_FOUND;
    return found->Guid;
}

EFI_STATUS RegisterProtocolDisplayName(const EFI_GUID& guid, const char16_t* name,
                                       const char* language)
{
    TRY(Require(name && guid != kNoGuid, EFI_INVALID_PARAMETER));
    TRY(Require(!FindProtocolNameRow(guid), EFI_ACCESS_DENIED));
    const EFI_STRING_ID id = StoreHiiString({gStrings.Handle, kNewString}, name, ViewOf(language));
    return Allocated(id != 0 && gRegisteredRows.Append({guid, static_cast<Msg>(id)}));
}

WideString DescribeProtocolOnHandle(EFI_HANDLE handle, const EFI_GUID& guid, bool verbose)
{
    const PROTOCOL_NAME_ROW* row = FindProtocolNameRow(guid);
    WideString text = handle && row && row->Dump ? row->Dump(handle, verbose) : WideString();
    return text.IsEmpty() ? WideString::Missing() : std::move(text);
}

Result<Array<EFI_GUID>> CopyKnownProtocolGuids()
{
    Array<EFI_GUID> guids;
    if (FindRow([&guids](const PROTOCOL_NAME_ROW& row) { return !guids.Append(row.Guid); }))
        return EFI_OUT_OF_RESOURCES;
    return guids;
}

} // namespace shell
