// Any lines as a command's words, for the argument parser and the number readers.
#include <string>
#include <vector>

#include "shell/support/arguments.h"
#include "shell/support/number_text.h"
#include "shell/support/text_edit.h"
#include "tests/unit/shell/support/texts.h"

using namespace shell;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FakeFirmware firmware;
    const std::u16string text(data, data + size);
    std::vector<WideString> owners;
    std::vector<const char16_t*> words;
    for (WideView rest = text; !rest.empty();) {
        // The strings in owners back the bare pointers in words, so they must stay until the parse
        // and the flag lookups are done. The reference lasts until the next word is added.
        const WideString& word = owners.emplace_back(TakeField(rest, u'\n'));
        words.push_back(word.CStr());
        NumberFromText(word);
        CopyWithReplacement(word, owners[0], u"a b", {true, true});
    }

    // The parity of the input's size picks the mode, so both get tried without using up a byte of
    // the text.
    const auto arguments =
        ParseArgumentVector(kWordOptions, words, {.NumbersAreValues = size % 2 == 0});
    // After a failed parse the table is empty, so the body, which dereferences the result, does
    // not run.
    for (const OPTION_TABLE_ROW& row : arguments ? kWordOptions : OptionTable())
        TextIsNumber(ViewOf(arguments->FlagValue(row.Name)), {.Hex = true});
    return 0;
}
