// The fields of an attempt, a row each: its question on the attempt's page, its keyword, its
// limits, and what an answer on the page or a keyword's value does to the attempt.
#pragma once

#include "network/iscsi/form/answers.h"
#include "network/iscsi/form/texts.h"
#include "uefi/ifr.h"

namespace iscsi {

struct KEYWORD_FIELD {
    enum KIND : uint8_t { Byte = 1, Word = 2, Text };

    KIND Kind;
    size_t FirstOffset;
    size_t Stride;
    size_t Size; // the page's field has the same, as the table checks

    size_t OffsetFor(uint8_t attemptIndex) const
    {
        return FirstOffset + (attemptIndex - 1) * Stride;
    }
};

// What the attempt must be like for a setting to mean anything.
struct PRECONDITION {
    bool (*Holds)(const ISCSI_ATTEMPT_RECORD& attempt);
    Msg Otherwise;
};

struct KEYWORD_VALUE {
    uint16_t Number; // for a text, its length
    WideView Text;
};

struct KEYWORD {
    const char* Name;   // ":N" follows
    const char* Prompt; // stands between "STR_ISCSI_" and "_PROMPTN"
    KEYWORD_FIELD Field;
    uint16_t Least;
    uint16_t Most;

    // Null for one that can only be read. The value is within the limits.
    EFI_STATUS (*Store)(ISCSI_ATTEMPT_RECORD& attempt, const KEYWORD_VALUE& value) = nullptr;

    std::optional<Msg> OutOfLimits = {};
    const PRECONDITION* Needs = nullptr;
    std::optional<Msg> Help = {};

    // The attempt's value, for the page and the keywords alike: a number, or a text. No secret
    // ever comes out.
    uint16_t (*Number)(const ISCSI_ATTEMPT_RECORD& attempt) = nullptr;
    void (*Text)(const ISCSI_ATTEMPT_RECORD& attempt, std::span<char16_t> text) = nullptr;

    // On the page: the question and its field in the answers.
    EFI_QUESTION_ID Question = 0;
    size_t Answer = 0;
    // Takes the answer into the draft as soon as it changes, and puts right the answers that
    // depend on it.
    EFI_STATUS (*Take)(ANSWERS& page, ISCSI_ATTEMPT_RECORD& draft) = nullptr;
    // Takes the answer when the attempt is saved, before it is checked.
    void (*Save)(const ANSWERS& page, ISCSI_ATTEMPT_RECORD& draft) = nullptr;
};

extern const std::span<const KEYWORD> gKeywords;

// Puts the attempt's value of the row into a field of the row's kind and size.
void ShowField(const KEYWORD& row, const ISCSI_ATTEMPT_RECORD& attempt, MutableBytes field);

// Puts every field of the attempt into the answers, each at the offset that `at` gives for its row.
void ShowAttempt(const ISCSI_ATTEMPT_RECORD& attempt, ANSWERS& answers, auto at)
{
    for (const KEYWORD& row : gKeywords)
        ShowField(row, attempt, MutableBytesOf(answers).subspan(at(row), row.Field.Size));
}

} // namespace iscsi
