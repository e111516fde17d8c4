// Sorting a command's words into flags, their values and positional arguments.
#pragma once

#include "base/pool_string.h"
#include "base/result.h"

namespace shell {

enum OPTION_KIND : uint32_t {
    OptionKindSwitch = 0,
    OptionKindValue = 1,      // takes the next word
    OptionKindPrefix = 3,     // the rest of the word is the value: "-ahs" for "-a"
    OptionKindTwoValues = 4,  // the next two words, joined by a blank
    OptionKindRestOfLine = 5, // all words up to the next flag, joined by blanks
    OptionKindTimeValue = 6,  // one word, which with NumbersAreValues may be "-08:00"
};

// "-?" and "-b" are switches of every command, and need no row.
struct OPTION_TABLE_ROW {
    const char16_t* Name;
    OPTION_KIND Kind = OptionKindSwitch;
};

using OptionTable = std::span<const OPTION_TABLE_ROW>;
using Words = std::span<const char16_t* const>;

struct PARSE_RULES {
    bool AutoPageBreak = true;     // "-b" turns page breaks on
    bool NumbersAreValues = false; // "-5" and "+5" are no flags
};

// The texts it gives last as long as it does, and as the words it was made from.
class ParsedArguments {
public:
    // Flags compare without regard to case.
    bool FlagPresent(const char16_t* flag) const { return FindFlag(flag) != nullptr; }

    // Of the flag's last occurrence. Null when it is absent or its value never came.
    const char16_t* FlagValue(const char16_t* flag) const;

    // A flag that was given twice in the same spelling, or null.
    const char16_t* FindRepeatedFlag() const;

    // Position 0 is the command's name, and is counted. Null behind the last.
    const char16_t* Positional(size_t position) const
    {
        return position < positionals_.Size() ? positionals_[position] : nullptr;
    }

    // The positional arguments behind the command's name.
    Words Operands() const { return positionals_.Span().subspan(positionals_.IsEmpty() ? 0 : 1); }

private:
    friend Result<ParsedArguments> ParseArgumentVector(OptionTable, Words, PARSE_RULES,
                                                       const char16_t**);

    struct PARSED_FLAG {
        OPTION_TABLE_ROW Row;
        const char16_t* Word;
        size_t ValueWords;
        WideString Value;
    };

    EFI_STATUS TakeWord(OptionTable options, const char16_t* word, bool numbersAreValues);
    const PARSED_FLAG* FindFlag(const char16_t* flag) const;

    Array<PARSED_FLAG> flags_;
    Array<const char16_t*> positionals_;
};

// EFI_VOLUME_CORRUPTED for a word that looks like a flag but is none of the table; `problem` then
// points to that word.
Result<ParsedArguments> ParseArgumentVector(OptionTable options, Words words,
                                            PARSE_RULES rules = {},
                                            const char16_t** problem = nullptr);

// The same for the words of the running command.
Result<ParsedArguments> ParseCommandArguments(OptionTable options, PARSE_RULES rules = {},
                                              const char16_t** problem = nullptr);

} // namespace shell
