// The keywords that every attempt has: their fields, their limits and what writing them does.
#pragma once

#include "network/iscsi/form/answers.h"
#include "network/iscsi/form/texts.h"

namespace iscsi {

struct KEYWORD_FIELD {
    enum KIND : uint8_t { Byte = 1, Word = 2, Text };

    KIND Kind;
    size_t FirstOffset;
    size_t Stride;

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
};

extern const std::span<const KEYWORD> gKeywords;

} // namespace iscsi
