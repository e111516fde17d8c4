// The protocols that this image installs, and the database that they share.
#pragma once

#include "base/caller_buffer.h"
#include "base/hii/protocols.h"
#include "standin/hii/package_list.h"
#include "uefi/protocol/config_keyword_handler.h"
#include "uefi/protocol/form_browser.h"

namespace standin::hii {

extern EFI_HII_DATABASE_PROTOCOL gDatabase;
extern EFI_HII_STRING_PROTOCOL gStringProtocol;
extern EFI_HII_CONFIG_ROUTING_PROTOCOL gConfigRouting;
extern EFI_CONFIG_KEYWORD_HANDLER_PROTOCOL gKeywordHandler;
extern EFI_FORM_BROWSER2_PROTOCOL gFormBrowser;
extern FORM_BROWSER_EXTENSION_PROTOCOL gFormBrowserExtension;

using PackageLists = OwningList<&PACKAGE_LIST::Link>;

// In the order in which they were added.
const PackageLists& AllPackageLists();

// A handle is never given out twice, so that of a removed list finds nothing.
PACKAGE_LIST* FindPackageList(EFI_HII_HANDLE handle);

} // namespace standin::hii
