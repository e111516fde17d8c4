// The settings as keywords of "x-UEFI-ns", for programs that configure a machine without its pages.
#pragma once

#include "base/hii/opcodes.h"
#include "network/iscsi/form/answers.h"

namespace iscsi {

// A hidden question for each setting of each slot, whose prompt has the keyword as a translation.
IFR_OPCODE_BUFFER BuildKeywordQuestions(EFI_HII_HANDLE handle);

void AllAttemptsToKeywordData(ANSWERS& answers);

// Stores or carries out what was written at `offset`. A refusal changes nothing.
EFI_STATUS ApplyKeyword(size_t offset, const ANSWERS& answers);

} // namespace iscsi
