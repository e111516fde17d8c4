#include "standin/hii/form_set.h"

namespace standin::hii {
namespace {

template <typename T, typename PREDICATE>
T* FindIn(const Array<T>& array, PREDICATE wanted)
{
    T* found = std::find_if(array.begin(), array.end(), wanted);
    return found == array.end() ? nullptr : found;
}

MutableBytes FieldOf(const FORM_SET& formSet, const STATEMENT& statement,
                     PoolArray<uint8_t> STORE::*copy)
{
    const STORE* store = formSet.FindStore(statement.Question.VarStoreId);
    if (!store)
        return {};
    return Slice((store->*copy).Span(), statement.Question.VarOffset, statement.Width)
        .value_or(MutableBytes());
}

void CopyFields(const FORM_SET& formSet, const FORM& form, PoolArray<uint8_t> STORE::*to,
                PoolArray<uint8_t> STORE::*from)
{
    for (const STATEMENT& statement : form.Statements)
        CopyBytes(FieldOf(formSet, statement, to), FieldOf(formSet, statement, from));
}

// The operands are truth values, so the stack is the bits of one word.
bool Evaluate(const FORM_SET& formSet, const Array<TERM>& expression)
{
    uint64_t stack = 0;
    auto push = [&stack](bool value) { stack = stack << 1 | (value ? 1 : 0); };
    auto pop = [&stack] { return (std::exchange(stack, stack >> 1) & 1) != 0; };

    for (const TERM& term : expression) {
        if (term.Operation == EFI_IFR_EQ_ID_VAL_OP) {
            const STATEMENT* question = formSet.FindQuestion(term.Comparison.QuestionId);
            push(question && NumberIn(formSet.AnswerOf(*question)) == term.Comparison.Value);
        } else if (term.Operation == EFI_IFR_NOT_OP) {
            push(!pop());
        } else if (term.Operation == EFI_IFR_AND_OP || term.Operation == EFI_IFR_OR_OP) {
            const bool right = pop();
            const bool left = pop();
            push(term.Operation == EFI_IFR_AND_OP ? left && right : left || right);
        } else {
            push(term.Operation == EFI_IFR_TRUE_OP);
        }
    }
    return pop();
}

} // namespace

const OPTION* STATEMENT::FindOption(uint64_t value) const
{
    return FindIn(Options, [value](const OPTION& option) { return option.Value == value; });
}

FORM* FORM_SET::FindForm(EFI_FORM_ID id) const
{
    return FindIn(Forms, [id](const FORM& form) { return id == 0 || form.Id == id; });
}

STORE* FORM_SET::FindStore(EFI_VARSTORE_ID id) const
{
    return FindIn(Stores, [id](const STORE& store) { return id != 0 && store.Id == id; });
}

STATEMENT* FORM_SET::FindQuestion(EFI_QUESTION_ID id) const
{
    auto hasId = [id](const STATEMENT& statement) {
        return id != 0 && statement.Question.QuestionId == id;
    };
    for (const FORM& form : Forms) {
        if (STATEMENT* question = FindIn(form.Statements, hasId))
            return question;
    }
    return nullptr;
}

MutableBytes FORM_SET::AnswerOf(const STATEMENT& statement) const
{
    return statement.OwnAnswer ? statement.OwnAnswer.Span()
                               : FieldOf(*this, statement, &STORE::Answers);
}

VISIBILITY FORM_SET::VisibilityOf(const STATEMENT& statement) const
{
    const bool lacksAnswer =
        (statement.Width > 0 || statement.IsList()) && AnswerOf(statement).empty();
    VISIBILITY visibility = lacksAnswer ? VISIBILITY::Grayed : VISIBILITY::Normal;
    for (CONDITION_INDEX index = statement.Condition; index; index = Conditions[*index].Outer) {
        if (!Evaluate(*this, Conditions[*index].Expression))
            continue;
        if (Conditions[*index].Effect == EFI_IFR_SUPPRESS_IF_OP)
            return VISIBILITY::Hidden;
        visibility = VISIBILITY::Grayed;
    }
    return visibility;
}

void FORM_SET::KeepAnswersOf(FORM_SET& earlier)
{
    for (STORE& store : Stores) {
        STORE* old = earlier.FindStore(store.Id);
        if (old && old->Answers.Size() == store.Answers.Size())
            std::swap(store, *old);
    }
    for (FORM& form : Forms) {
        const FORM* oldForm = earlier.FindForm(form.Id);
        form.Edited = oldForm && oldForm->Edited;
        for (const STATEMENT& statement : form.Statements) {
            // A check box without a store marks an entry of a list, and the list is a new one.
            if (!statement.OwnAnswer || statement.Kind == EFI_IFR_CHECKBOX_OP)
                continue;
            const STATEMENT* old = earlier.FindQuestion(statement.Question.QuestionId);
            if (old && old->Kind == statement.Kind)
                CopyBytes(statement.OwnAnswer.Span(), old->OwnAnswer.Span());
        }
    }
}

void FORM_SET::BeginEdit(FORM& form) const
{
    if (!std::exchange(form.Edited, true))
        CopyFields(*this, form, &STORE::BeforeEdits, &STORE::Answers);
}

bool FORM_SET::HasEdits(const FORM& form, uint8_t withFlags) const
{
    return form.Edited && FindIn(form.Statements, [&](const STATEMENT& statement) {
               return (statement.Question.Flags & withFlags) == withFlags &&
                      !BytesEqual(FieldOf(*this, statement, &STORE::Answers),
                                  FieldOf(*this, statement, &STORE::BeforeEdits));
           });
}

bool FORM_SET::HasEdits(uint8_t withFlags) const
{
    return FindIn(Forms, [&](const FORM& form) { return HasEdits(form, withFlags); }) != nullptr;
}

void FORM_SET::DiscardEdits(FORM& form) const
{
    if (std::exchange(form.Edited, false))
        CopyFields(*this, form, &STORE::Answers, &STORE::BeforeEdits);
}

} // namespace standin::hii
