// Finding the form sets of a class, and making the rows that lead to them.
#pragma once

#include "base/hii/opcodes.h"
#include "base/hii/row_texts.h"

namespace setup {

struct FORM_SET_MENU_ENTRY {
    EFI_HII_HANDLE PackageList;
    EFI_IFR_FORM_SET FormSet;
};

using FormSetMenu = Array<FORM_SET_MENU_ENTRY>;

enum class PER_PACKAGE_LIST : bool { All, Last };

// In the order of the HII database.
Result<FormSetMenu> FindFormSets(const EFI_GUID& classGuid, PER_PACKAGE_LIST wanted);

// The form set's title and help are copied into `texts`, with `missing` for one that it lacks.
EFI_STATUS AppendFormSetEntry(IFR_OPCODE_BUFFER& rows, RowTexts& texts,
                              const FORM_SET_MENU_ENTRY& entry, STRING_REF missing,
                              size_t question = 0);

} // namespace setup
