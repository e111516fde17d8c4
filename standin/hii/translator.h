// A package list's texts in the user's language.
#pragma once

#include "standin/hii/browser.h"
#include "standin/hii/package_list.h"

namespace standin::hii {

// It lasts, and so do its texts, until a driver next runs.
class Translator {
public:
    // The language is the best one for "PlatformLang", else the list's first.
    explicit Translator(const PACKAGE_LIST& list);

    // A text that this language lacks comes in the first one, or is empty.
    WideView operator()(EFI_STRING_ID id) const;

private:
    const PACKAGE_LIST& list_;
    const StringPackage* preferred_;
};

// One of the browser's own texts.
WideView OwnText(Msg name);

} // namespace standin::hii
