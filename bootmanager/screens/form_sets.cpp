#include "bootmanager/screens/form_sets.h"

#include "base/hii/packages.h"

namespace setup {

Result<FormSetMenu> FindFormSets(const EFI_GUID& classGuid, PER_PACKAGE_LIST wanted)
{
    FormSetMenu menu;
    for (EFI_HII_HANDLE list : CollectHiiHandles()) {
        const size_t earlier = menu.Size();
        const Array<uint8_t> opcodes = CollectFormSetOpcodes(list).ValueOr({});
        IfrReader reader(opcodes.Span());
        while (const std::optional<IFR_OPCODE> opcode = reader.Next()) {
            const std::optional<EFI_IFR_FORM_SET> formSet = FormSetOfClass(*opcode, classGuid);
            if (!formSet)
                continue;
            if (wanted == PER_PACKAGE_LIST::Last)
                menu.Truncate(earlier);
            TRY(Allocated(menu.Append({list, *formSet})));
        }
    }
    return menu;
}

EFI_STATUS AppendFormSetEntry(IFR_OPCODE_BUFFER& rows, RowTexts& texts,
                              const FORM_SET_MENU_ENTRY& entry, STRING_REF missing, size_t question)
{
    const auto copyText = [&](EFI_STRING_ID id) {
        const WideString text = FetchHiiString({entry.PackageList, id});
        return text ? texts.Add(text) : texts.Add(FetchHiiString(missing));
    };
    const EFI_STRING_ID title = TRY(copyText(entry.FormSet.FormSetTitle));
    const EFI_STRING_ID help = TRY(copyText(entry.FormSet.Help));

    const EFI_GUID formSet = entry.FormSet.Guid;
    IFR_TARGET target = {.FormSet = &formSet};
    if (const WideString driver = DriverPathTextOfPackageList(entry.PackageList))
        target.DevicePath = TRY(texts.Add(driver));
    AppendIfrGotoExtended(rows, {question, title, help}, target);
    return EFI_SUCCESS;
}

} // namespace setup
