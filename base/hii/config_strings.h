// Configuration strings, in which a form's store travels between its driver and the form browser.
#pragma once

#include "base/pool_string.h"

// A block of bytes that holds the answers of a form set.
struct FORM_STORE {
    EFI_GUID Guid;
    const char16_t* Name;
    size_t Size;
};

// "GUID=...&NAME=...&PATH=...", in which a part that is not given stays empty. Missing when the
// driver has no device path.
WideString BuildConfigHeader(const EFI_GUID* guid, WideView name, EFI_HANDLE driver);

// Appends "&OFFSET=0&WIDTH=..." to a header.
WideString WholeBlockRequest(WideString header, size_t size);

// 'A' to 'F' in every value, which runs from a '=' to the next '&'.
void LowercaseConfigValues(std::span<char16_t> text);

// Compares only what is given.
bool ConfigHeaderRefersTo(WideView configuration, const EFI_GUID* guid, WideView name);

// Missing after any failure.
WideString BlockToConfigViaRouting(const char16_t* request, Bytes block);

// The browser's answers for a store, saved or not. These work only during a form's callback.
EFI_STATUS FetchBrowserBlock(const FORM_STORE& store, MutableBytes block);

// `elements`, as in "&OFFSET=4&WIDTH=2", picks a part of the block.
EFI_STATUS PushBrowserBlock(const FORM_STORE& store, Bytes block, WideView elements = {});
