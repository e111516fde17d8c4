// Replacing the rows between two labels of a form.
#include "base/hii/opcodes.h"
#include "base/hii/packages.h"

namespace {

bool IsLabel(const IFR_OPCODE& opcode, uint16_t number)
{
    return opcode.Code == EFI_IFR_GUID_OP &&
           BytesEqual(opcode.Body(), BytesOf(IFR_LABEL{.Number = number}));
}

// The opcodes between the section's labels.
std::optional<Bytes> FindSection(Bytes opcodes, const EFI_GUID* formSet,
                                 const FORM_SECTION& section)
{
    bool inFormSet = false;
    bool inForm = false;
    auto isStart = [&](const IFR_OPCODE& opcode) {
        if (opcode.Code == EFI_IFR_FORM_SET_OP)
            inFormSet = !formSet || opcode.As<EFI_GUID>() == *formSet;
        else if (opcode.Code == EFI_IFR_FORM_OP || opcode.Code == EFI_IFR_FORM_MAP_OP)
            inForm = opcode.As<EFI_FORM_ID>() == section.Form;
        return inFormSet && inForm && IsLabel(opcode, section.StartLabel);
    };

    IfrReader reader(opcodes);
    if (!reader.Find(isStart))
        return std::nullopt;
    const Bytes rest = opcodes.subspan(reader.Offset());
    if (!section.EndLabel)
        return rest.first(0);
    const auto end =
        reader.Find([&](const IFR_OPCODE& opcode) { return IsLabel(opcode, *section.EndLabel); });
    if (!end)
        return std::nullopt;
    return rest.first(end->Encoded.data() - rest.data());
}

EFI_STATUS AppendSpliced(IFR_OPCODE_BUFFER& list, Bytes opcodes, Bytes oldRows, Bytes newRows)
{
    const size_t length =
        sizeof(EFI_HII_PACKAGE_HEADER) + opcodes.size() - oldRows.size() + newRows.size();
    const auto header = EFI_HII_PACKAGE_HEADER::Make(EFI_HII_PACKAGE_FORMS, length);
    const size_t start = oldRows.data() - opcodes.data();
    for (const Bytes part :
         {BytesOf(header), opcodes.first(start), newRows, opcodes.subspan(start + oldRows.size())})
        AppendIfrBytes(list, part);
    return Require(header.Length() == length, EFI_BAD_BUFFER_SIZE);
}

} // namespace

EFI_STATUS RewriteFormSection(EFI_HII_HANDLE handle, const EFI_GUID* formSet,
                              const FORM_SECTION& section, const IFR_OPCODE_BUFFER& rows)
{
    const PoolArray<uint8_t> old = TRY(ExportPackageList(handle));
    auto header = TRY(Require(ReadAt<EFI_HII_PACKAGE_LIST_HEADER>(old.Span()), EFI_DEVICE_ERROR));
    IFR_OPCODE_BUFFER list;
    TRY(Allocated(rows && list.Data.Reserve(old.Size() + rows.Data.Size())));
    AppendIfrBytes(list, BytesOf(header));

    bool spliced = false;
    PackageReader packages(old.Span());
    while (const std::optional<HII_PACKAGE> package = packages.Next()) {
        const Bytes opcodes = package->Type == EFI_HII_PACKAGE_FORMS ? package->Body() : Bytes();
        if (const std::optional<Bytes> oldRows = FindSection(opcodes, formSet, section)) {
            TRY(AppendSpliced(list, opcodes, *oldRows, rows.Data.Span()));
            spliced = true;
        } else {
            AppendIfrBytes(list, package->Encoded);
        }
    }
    TRY(Require(spliced, EFI_NOT_FOUND));
    TRY(Allocated(!list.Failed));

    header.PackageLength = list.Data.Size();
    WriteAt(list.Data.Span(), 0, header);
    return HiiDatabase()->UpdatePackageList(
        HiiDatabase(), handle, OverlayAt<EFI_HII_PACKAGE_LIST_HEADER>(list.Data.Span()));
}
