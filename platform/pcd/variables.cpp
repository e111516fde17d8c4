#include "platform/pcd/variables.h"

#include "base/dxe/protocol.h"
#include "base/dxe/variable.h"
#include "uefi/protocol/variable_lock.h"

namespace pcd {
namespace {

// Lengthens the contents with zeros as far as needed.
EFI_STATUS Patch(Array<uint8_t>& contents, size_t offset, Bytes value)
{
    TRY(Allocated(contents.Resize(std::max(contents.Size(), offset + value.size()))));
    CopyBytes(contents.Span().subspan(offset), value);
    return EFI_SUCCESS;
}

EFI_STATUS BuildHiiVariableDefaults(const Catalogue& catalogue, const VARIABLE_BINDING& variable,
                                    Array<uint8_t>& contents)
{
    for (size_t token = 1; token <= catalogue.TokenCount(); token++) {
        const std::optional<ENTRY> entry = catalogue.EntryOf(token);
        if (entry && entry->Variable && entry->Variable->IsSameVariable(variable))
            TRY(Patch(contents, entry->Variable->Record->ValueOffset,
                      entry->Storage->first(entry->Size())));
    }
    return EFI_SUCCESS;
}

} // namespace

void ReadHiiVariable(const ENTRY& entry, MutableBytes value)
{
    CopyBytes(value, *entry.Storage);
    const auto contents =
        ReadVariableAlloc(entry.Variable->Name, *entry.Variable->Vendor).ValueOr({});
    const Bytes stored = TailOf(contents.Span(), entry.Variable->Record->ValueOffset);
    if (stored.size() >= entry.Word.DatumSize())
        CopyBytes(value, stored);
}

EFI_STATUS WriteHiiVariable(const Catalogue& catalogue, const VARIABLE_BINDING& variable,
                            Bytes value)
{
    Array<uint8_t> contents;
    uint32_t attributes = 0;
    if (const auto old = ReadVariableAlloc(variable.Name, *variable.Vendor, &attributes)) {
        TRY(Patch(contents, 0, *old));
    } else {
        TRY(Require(old.Status() == EFI_NOT_FOUND, old.Status()));
        TRY(BuildHiiVariableDefaults(catalogue, variable, contents));
        attributes = kNonVolatile;
    }

    TRY(Patch(contents, variable.Record->ValueOffset, value));
    if (variable.Record->Attributes != 0)
        attributes = variable.Record->Attributes;
    return WriteVariable(variable.Name, *variable.Vendor, attributes, contents);
}

void LockReadOnlyVariables(const Catalogue& catalogue)
{
    auto* locks = LocateProtocolOrNull<VARIABLE_LOCK_PROTOCOL>();
    for (size_t token = 1; locks && token <= catalogue.TokenCount(); token++) {
        const std::optional<ENTRY> entry = catalogue.EntryOf(token);
        if (entry && entry->Variable && (entry->Variable->Record->Property & kVariableReadOnly))
            locks->RequestToLock(locks, entry->Variable->Name, entry->Variable->Vendor);
    }
}

} // namespace pcd
