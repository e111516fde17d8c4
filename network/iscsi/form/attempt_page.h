// The page on which one attempt is edited. It works on a draft, which only saving makes real.
#pragma once

#include "network/iscsi/form/answers.h"
#include "uefi/ifr.h"

namespace iscsi {

void AttemptToNvData(const ISCSI_ATTEMPT_RECORD& attempt, ANSWERS& page);

// Takes a changed answer into the draft, and puts right the answers that depend on it.
EFI_STATUS TakeAnswer(EFI_QUESTION_ID question, ANSWERS& page, ISCSI_ATTEMPT_RECORD& draft);

// Takes the remaining answers, checks the whole and saves it.
EFI_STATUS NvDataToAttempt(const ANSWERS& page, ISCSI_ATTEMPT_RECORD& draft);

} // namespace iscsi
