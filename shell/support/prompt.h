// Asking the user. Every prompt ends its line, and gives EFI_ABORTED after a CTRL-C.
#pragma once

#include "base/hii/strings.h"
#include "base/pool_string.h"
#include "base/result.h"

namespace shell {

enum PROMPT_KIND : uint8_t {
    PromptYesNo,
    PromptYesNoCancel,
    PromptQuitContinue, // one key: 'q' quits, any other continues
    PromptYesNoAllCancel,
    PromptEnterToContinue,
    PromptAnyKey,
};

enum PROMPT_ANSWER : uint8_t {
    AnswerYes,
    AnswerNo,
    AnswerCancel,
    AnswerQuit,
    AnswerContinue,
    AnswerAll,
    AnswerNone, // never a result, but fit for ValueOr and for an answer not yet given
};

Result<PROMPT_ANSWER> PromptForAnswer(PROMPT_KIND kind, WideView prompt = {});
Result<PROMPT_ANSWER> PromptForAnswerById(PROMPT_KIND kind, STRING_REF prompt);

// All that is typed before Enter.
Result<WideString> PromptFreeText(WideView prompt = {});

} // namespace shell
