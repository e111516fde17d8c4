// A form set as read from its IFR, with the answers to its questions.
#pragma once

#include "base/hii/package_reader.h"
#include "standin/hii/package_list.h"

namespace standin::hii {

struct STORE {
    EFI_GUID Guid;
    EFI_VARSTORE_ID Id;
    WideString Name;
    PoolArray<uint8_t> Answers;
    PoolArray<uint8_t> BeforeEdits; // valid for the questions of edited forms
};

// One step of an expression in postfix order.
struct TERM {
    EFI_IFR_OP Operation;
    EFI_IFR_EQ_ID_VAL Comparison;
};

// An index into FORM_SET::Conditions.
using CONDITION_INDEX = std::optional<uint32_t>;

struct CONDITION {
    EFI_IFR_OP Effect; // suppress or gray out
    CONDITION_INDEX Outer;
    Array<TERM> Expression;
};

struct OPTION {
    EFI_STRING_ID Text;
    uint64_t Value;
};

// A row of a form: a subtitle, a text or a question.
struct STATEMENT {
    EFI_IFR_OP Kind;
    EFI_IFR_QUESTION_HEADER Question; // of a subtitle or a text, only prompt and help
    CONDITION_INDEX Condition;
    EFI_IFR_TYPE Type; // of the value; in an ordered list, of one entry
    size_t Width;      // of the answer, in bytes
    uint64_t Minimum;  // of a number, or of a text's length
    uint64_t Maximum;  // the same, or the entries of an ordered list
    uint64_t Default;
    bool Hexadecimal;
    EFI_STRING_ID TextTwo;
    EFI_HII_REF Target;
    Array<OPTION> Options;
    PoolArray<uint8_t> OwnAnswer; // where the question has no store

    bool Has(uint8_t flag) const { return (Question.Flags & flag) != 0; }
    bool TakesText() const { return Type == EFI_IFR_TYPE_STRING; }
    bool IsList() const { return Kind == EFI_IFR_ORDERED_LIST_OP; }
    const OPTION* FindOption(uint64_t value) const;
};

struct FORM {
    EFI_FORM_ID Id;
    EFI_STRING_ID Title;
    Array<IFR_BANNER> Banners;
    Array<STATEMENT> Statements;
    bool Edited; // by the user, since it was saved or discarded
};

enum class VISIBILITY : uint8_t { Normal, Grayed, Hidden };

struct FORM_SET {
    EFI_GUID Guid;
    EFI_STRING_ID Title; // also of a form whose own is empty
    Array<STORE> Stores;
    Array<CONDITION> Conditions;
    Array<FORM> Forms;

    // Id 0 stands for the first form.
    FORM* FindForm(EFI_FORM_ID id) const;
    STORE* FindStore(EFI_VARSTORE_ID id) const;
    STATEMENT* FindQuestion(EFI_QUESTION_ID id) const;

    // Empty when the statement has no answer, or its store no room for it.
    MutableBytes AnswerOf(const STATEMENT& statement) const;

    VISIBILITY VisibilityOf(const STATEMENT& statement) const;

    // Takes over what the user has entered in an earlier reading of the same form set.
    void KeepAnswersOf(FORM_SET& earlier);

    // To be called before an answer of the form changes.
    void BeginEdit(FORM& form) const;
    bool HasEdits(const FORM& form, uint8_t withFlags = 0) const;
    bool HasEdits(uint8_t withFlags = 0) const;
    void DiscardEdits(FORM& form) const;
};

// Every question gets its default answer. EFI_NOT_FOUND when the package has no such form set; a
// null `guid` stands for the first.
Result<FORM_SET> ParseFormSet(Bytes opcodes, const EFI_GUID* guid);
Result<FORM_SET> ParseFormSet(const PACKAGE_LIST& list, const EFI_GUID* guid);

// Answers are little-endian numbers of up to eight bytes.
inline uint64_t NumberIn(Bytes answer)
{
    uint64_t number = 0;
    CopyBytes(MutableBytesOf(number), answer);
    return number;
}

inline void StoreNumber(MutableBytes answer, uint64_t number)
{
    CopyBytes(answer, BytesOf(number));
}

// A text that fills its field has no NUL.
inline void StoreText(MutableBytes answer, WideView text)
{
    ClearBytes(answer.data(), answer.size());
    CopyBytes(answer, BytesOf(text));
}

} // namespace standin::hii
