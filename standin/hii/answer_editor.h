// Asking the user for the answer to a question, in the way that suits its kind.
#pragma once

#include "standin/hii/form_set.h"
#include "standin/hii/screen.h"
#include "standin/hii/translator.h"

namespace standin::hii {

// Changes `answer` only on success; EFI_ABORTED when the user thinks better of it.
EFI_STATUS AskAnswer(Screen& screen, const Translator& texts, const STATEMENT& question,
                     MutableBytes answer);

// The answer as the form shows it. An ordered list takes a line for each entry.
WideString AnswerText(const Translator& texts, const STATEMENT& statement, Bytes answer);

} // namespace standin::hii
