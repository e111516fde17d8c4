// A form set together with the driver behind it: loading and saving its stores, and its callback.
#pragma once

#include "standin/hii/form_set.h"
#include "uefi/protocol/hii_config_access.h"

namespace standin::hii {

// A driver may change or remove its package list in any call, so the list is looked up each time.
class DriverLink {
public:
    // The answers are the defaults until LoadStores. A null `guid` stands for the first form set.
    static Result<DriverLink> Open(EFI_HII_HANDLE handle, const EFI_GUID* guid);

    EFI_HII_HANDLE Handle() const { return handle_; }
    const FORM_SET& FormSet() const { return formSet_; }

    bool IsUpToDate() const;

    // Reads the IFR again if it has changed, which ends the life of all forms and statements.
    EFI_STATUS Refresh();

    // A store that the driver does not know keeps its answers.
    EFI_STATUS LoadStores() const;
    EFI_STATUS SaveStores() const;

    // One question's answer, apart from the rest of its store.
    EFI_STATUS LoadAnswer(const STATEMENT& question) const;
    EFI_STATUS SaveAnswer(const STATEMENT& question) const;

    // Calls the driver if the question asks for that. It may change `answer`; an error is a
    // refusal.
    Result<EFI_BROWSER_ACTION_REQUEST> Notify(EFI_BROWSER_ACTION action, const STATEMENT& question,
                                              MutableBytes answer);

private:
    EFI_HII_CONFIG_ACCESS_PROTOCOL* Access() const;
    Result<WideString> RequestFor(const STORE& store, size_t offset, size_t width) const;
    EFI_STATUS Load(const STORE& store, size_t offset, size_t width) const;
    EFI_STATUS Save(const STORE& store, size_t offset, size_t width) const;
    EFI_STATUS LendText(WideView text);
    void TakeTextBack(EFI_STRING_ID id, MutableBytes answer);

    EFI_HII_HANDLE handle_ = nullptr;
    size_t revision_ = 0;
    FORM_SET formSet_ = {};
    EFI_STRING_ID lentString_ = 0; // carries a text answer to the driver
};

} // namespace standin::hii
