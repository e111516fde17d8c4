// The pages that are made at run time.
#pragma once

#include "base/hii/row_texts.h"
#include "bootmanager/maintenance/settings.h"

namespace maintenance {

// The rows of one page. Each builder fills it once.
class Page {
public:
    // `texts` must not hold those of a page that the user can go back to.
    Page(const FormDriver& driver, const SETTINGS& settings, RowTexts& texts);

    EFI_STATUS BuildBmmMainPage();

    // Does nothing for a form that is not made at run time, or that is about one item.
    EFI_STATUS BuildBmmPage(EFI_FORM_ID form);

    EFI_STATUS BuildComAttributePage(size_t terminal);
    EFI_STATUS BuildHandleDescriptionPage(size_t handle);
    EFI_STATUS UpdateOptionDescriptionPage(const FORM_SECTION& section, DpView file);

private:
    EFI_STATUS AppendBootNextQuestion();
    EFI_STATUS BuildDeletePage(const FORM_SECTION& section, OPTION_LIST list);
    EFI_STATUS BuildOptionOrderPage(const FORM_SECTION& section, OPTION_LIST list);
    EFI_STATUS BuildConsoleSelectionPage(const FORM_SECTION& section, CONSOLE console);
    EFI_STATUS BuildConsoleModePage();
    EFI_STATUS BuildComPortListPage();
    EFI_STATUS BuildDriverHandleListPage();

    Result<EFI_STRING_ID> AddPathText(DpView path);
    EFI_STATUS EndBmmPage(const FORM_SECTION& section, bool withCommit = true);

    const FormDriver& driver_;
    const SETTINGS& settings_;
    RowTexts& texts_;
    IFR_OPCODE_BUFFER rows_;
};

// What follows the last backslash of the path's text, or else all of it.
WideString FileNameOfDevicePath(DpView path);

} // namespace maintenance
