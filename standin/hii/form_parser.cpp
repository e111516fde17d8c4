// Reads IFR into a FORM_SET. Opcodes that it does not know are passed over.
#include "standin/hii/form_set.h"

namespace standin::hii {
namespace {

constexpr EFI_STATUS kMalformed = EFI_INVALID_PARAMETER;

template <typename T>
Result<T> BodyOf(const IFR_OPCODE& opcode)
{
    return Require(opcode.As<T>(), kMalformed);
}

// The `index`th of the values of one type that follow a T.
template <typename T>
Result<uint64_t> ValueAfter(const IFR_OPCODE& opcode, EFI_IFR_TYPE type, size_t index = 0)
{
    const size_t width = IfrValueWidth(type);
    const Bytes value =
        TRY(Require(Slice(opcode.Body(), sizeof(T) + index * width, width), kMalformed));
    return NumberIn(value);
}

EFI_STATUS ReadNumeric(const IFR_OPCODE& opcode, STATEMENT& statement)
{
    const auto numeric = TRY(BodyOf<EFI_IFR_NUMERIC>(opcode));
    statement.Type = static_cast<EFI_IFR_TYPE>(numeric.Flags & EFI_IFR_NUMERIC_SIZE);
    statement.Width = IfrValueWidth(statement.Type);
    statement.Hexadecimal = (numeric.Flags & EFI_IFR_DISPLAY) == EFI_IFR_DISPLAY_UINT_HEX;
    statement.Minimum = TRY(ValueAfter<EFI_IFR_NUMERIC>(opcode, statement.Type, 0));
    statement.Maximum = TRY(ValueAfter<EFI_IFR_NUMERIC>(opcode, statement.Type, 1));
    statement.Default = statement.Minimum;
    return EFI_SUCCESS;
}

EFI_STATUS ReadCheckbox(const IFR_OPCODE& opcode, STATEMENT& statement)
{
    const auto checkbox = TRY(BodyOf<EFI_IFR_CHECKBOX>(opcode));
    statement.Type = EFI_IFR_TYPE_BOOLEAN;
    statement.Width = sizeof(bool);
    statement.Default = checkbox.Flags & EFI_IFR_CHECKBOX_DEFAULT;
    return EFI_SUCCESS;
}

template <typename STRING_OR_PASSWORD>
EFI_STATUS ReadString(const IFR_OPCODE& opcode, STATEMENT& statement)
{
    const auto string = TRY(BodyOf<STRING_OR_PASSWORD>(opcode));
    statement.Type = EFI_IFR_TYPE_STRING;
    statement.Width = string.MaxSize * sizeof(char16_t);
    statement.Minimum = string.MinSize;
    statement.Maximum = string.MaxSize;
    return Require(string.MaxSize > 0, kMalformed);
}

// Its width is known only once its options are.
EFI_STATUS ReadOrderedList(const IFR_OPCODE& opcode, STATEMENT& statement)
{
    const auto list = TRY(BodyOf<EFI_IFR_ORDERED_LIST>(opcode));
    statement.Maximum = list.MaxContainers;
    return EFI_SUCCESS;
}

EFI_STATUS ReadGoto(const IFR_OPCODE& opcode, STATEMENT& statement)
{
    EFI_IFR_REF ref = {};
    CopyBytes(MutableBytesOf(ref), opcode.Body());
    statement.Type = EFI_IFR_TYPE_REF;
    statement.Target = {ref.QuestionId, ref.FormId, ref.FormSetId, ref.DevicePath};
    return EFI_SUCCESS;
}

EFI_STATUS ReadAction(const IFR_OPCODE&, STATEMENT& statement)
{
    statement.Type = EFI_IFR_TYPE_ACTION;
    return EFI_SUCCESS;
}

struct QUESTION_KIND {
    EFI_IFR_OP Code;
    EFI_STATUS (*Read)(const IFR_OPCODE& opcode, STATEMENT& statement);
};

constexpr QUESTION_KIND kQuestionKinds[] = {
    {EFI_IFR_ACTION_OP, ReadAction},
    {EFI_IFR_REF_OP, ReadGoto},
    {EFI_IFR_CHECKBOX_OP, ReadCheckbox},
    {EFI_IFR_NUMERIC_OP, ReadNumeric},
    {EFI_IFR_ONE_OF_OP, ReadNumeric},
    {EFI_IFR_STRING_OP, ReadString<EFI_IFR_STRING>},
    {EFI_IFR_PASSWORD_OP, ReadString<EFI_IFR_PASSWORD>},
    {EFI_IFR_ORDERED_LIST_OP, ReadOrderedList},
};

class FormParser {
public:
    // `reader` stands behind the opcode that opens the form set.
    Result<FORM_SET> Parse(IfrReader& reader, const EFI_IFR_FORM_SET& header)
    {
        formSet_.Guid = header.Guid;
        formSet_.Title = header.FormSetTitle;
        TRY(Allocated(scopes_.Append({EFI_IFR_FORM_SET_OP})));
        while (!scopes_.IsEmpty()) {
            const IFR_OPCODE opcode = TRY(Require(reader.Next(), kMalformed));
            SCOPE inner = {opcode.Code, scopes_.Back().Condition};
            TRY(Read(opcode, inner));
            if (opcode.Code == EFI_IFR_END_OP)
                scopes_.Truncate(scopes_.Size() - 1);
            else if (opcode.OpensScope)
                TRY(Allocated(scopes_.Append(inner)));
        }
        TRY(GiveDefaultAnswers());
        return std::move(formSet_);
    }

private:
    struct SCOPE {
        EFI_IFR_OP Opener;
        CONDITION_INDEX Condition;
    };

    EFI_STATUS Read(const IFR_OPCODE& opcode, SCOPE& inner)
    {
        switch (opcode.Code) {
        case EFI_IFR_VARSTORE_OP:
            return AddStore(opcode);
        case EFI_IFR_FORM_OP:
            return AddForm(opcode);
        case EFI_IFR_SUBTITLE_OP:
        case EFI_IFR_TEXT_OP:
            return AddText(opcode);
        case EFI_IFR_ONE_OF_OPTION_OP:
            return AddOption(opcode);
        case EFI_IFR_DEFAULT_OP:
            return SetDefault(opcode);
        case EFI_IFR_GUID_OP:
            return AddIfBanner(opcode);
        case EFI_IFR_SUPPRESS_IF_OP:
        case EFI_IFR_GRAY_OUT_IF_OP:
            inner.Condition = formSet_.Conditions.Size();
            return Allocated(formSet_.Conditions.Append({opcode.Code, scopes_.Back().Condition}));
        case EFI_IFR_TRUE_OP:
        case EFI_IFR_FALSE_OP:
        case EFI_IFR_EQ_ID_VAL_OP:
        case EFI_IFR_NOT_OP:
        case EFI_IFR_AND_OP:
        case EFI_IFR_OR_OP:
            return AddTerm(opcode, inner);
        default:
            return AddIfQuestion(opcode);
        }
    }

    EFI_STATUS AddStore(const IFR_OPCODE& opcode)
    {
        const auto declared = TRY(BodyOf<EFI_IFR_VARSTORE>(opcode));
        STORE store = {
            .Guid = declared.Guid,
            .Id = declared.VarStoreId,
            .Name = Widen(TextIn<char>(TailOf(opcode.Body(), sizeof(declared)))),
            .Answers = PoolArray<uint8_t>::Allocate(declared.Size),
            .BeforeEdits = PoolArray<uint8_t>::Allocate(declared.Size),
        };
        return Allocated(store.Name && store.Answers && store.BeforeEdits &&
                         formSet_.Stores.Append(std::move(store)));
    }

    EFI_STATUS AddForm(const IFR_OPCODE& opcode)
    {
        const auto form = TRY(BodyOf<EFI_IFR_FORM>(opcode));
        return Allocated(formSet_.Forms.Append({.Id = form.FormId, .Title = form.FormTitle}));
    }

    EFI_STATUS AddStatement(STATEMENT statement)
    {
        TRY(Require(!formSet_.Forms.IsEmpty(), kMalformed));
        statement.Condition = scopes_.Back().Condition;
        return Allocated(formSet_.Forms.Back().Statements.Append(std::move(statement)));
    }

    EFI_STATUS AddText(const IFR_OPCODE& opcode)
    {
        const auto header = TRY(BodyOf<EFI_IFR_STATEMENT_HEADER>(opcode));
        STATEMENT statement = {
            .Kind = opcode.Code, .Question = {.Header = header}, .Type = EFI_IFR_TYPE_OTHER};
        if (opcode.Code == EFI_IFR_TEXT_OP)
            statement.TextTwo = opcode.As<EFI_IFR_TEXT>().value_or(EFI_IFR_TEXT{}).TextTwo;
        return AddStatement(std::move(statement));
    }

    EFI_STATUS AddIfQuestion(const IFR_OPCODE& opcode)
    {
        for (const QUESTION_KIND& kind : kQuestionKinds) {
            if (kind.Code != opcode.Code)
                continue;
            STATEMENT statement = {.Kind = opcode.Code};
            statement.Question = TRY(BodyOf<EFI_IFR_QUESTION_HEADER>(opcode));
            TRY(kind.Read(opcode, statement));
            return AddStatement(std::move(statement));
        }
        return EFI_SUCCESS;
    }

    // The question that options and defaults belong to, if it is one that has an answer.
    STATEMENT* OpenQuestion() const
    {
        if (formSet_.Forms.IsEmpty() || formSet_.Forms.Back().Statements.IsEmpty())
            return nullptr;
        STATEMENT& last = formSet_.Forms.Back().Statements.Back();
        return last.Kind == scopes_.Back().Opener ? &last : nullptr;
    }

    EFI_STATUS AddOption(const IFR_OPCODE& opcode)
    {
        STATEMENT* question = OpenQuestion();
        if (!question)
            return EFI_SUCCESS;
        const auto option = TRY(BodyOf<EFI_IFR_ONE_OF_OPTION>(opcode));
        const uint64_t value = TRY(ValueAfter<EFI_IFR_ONE_OF_OPTION>(opcode, option.Type));
        if (question->IsList()) {
            TRY(Require(option.Type <= EFI_IFR_TYPE_NUM_SIZE_64, kMalformed));
            question->Type = option.Type;
            question->Width = question->Maximum * IfrValueWidth(option.Type);
        }
        if (question->Options.IsEmpty() || (option.Flags & EFI_IFR_OPTION_DEFAULT))
            question->Default = value;
        return Allocated(question->Options.Append({option.Option, value}));
    }

    EFI_STATUS SetDefault(const IFR_OPCODE& opcode) const
    {
        const auto given = TRY(BodyOf<EFI_IFR_DEFAULT>(opcode));
        const uint64_t value = TRY(ValueAfter<EFI_IFR_DEFAULT>(opcode, given.Type));
        STATEMENT* question = OpenQuestion();
        if (question && given.DefaultId == EFI_HII_DEFAULT_CLASS_STANDARD)
            question->Default = value;
        return EFI_SUCCESS;
    }

    EFI_STATUS AddIfBanner(const IFR_OPCODE& opcode) const
    {
        const auto banner = opcode.As<IFR_BANNER>();
        if (!banner || banner->Guid != gIfrExtensionGuid ||
            banner->Extension != IFR_EXTENSION::Banner)
            return EFI_SUCCESS;
        TRY(Require(!formSet_.Forms.IsEmpty(), kMalformed));
        return Allocated(formSet_.Forms.Back().Banners.Append(*banner));
    }

    // An expression may open a scope of its own, which then counts as its condition's.
    EFI_STATUS AddTerm(const IFR_OPCODE& opcode, SCOPE& inner) const
    {
        inner = scopes_.Back();
        if (inner.Opener != EFI_IFR_SUPPRESS_IF_OP && inner.Opener != EFI_IFR_GRAY_OUT_IF_OP)
            return EFI_SUCCESS;
        const TERM term = {opcode.Code,
                           opcode.As<EFI_IFR_EQ_ID_VAL>().value_or(EFI_IFR_EQ_ID_VAL{})};
        return Allocated(formSet_.Conditions[*inner.Condition].Expression.Append(term));
    }

    EFI_STATUS GiveDefaultAnswers() const
    {
        for (const FORM& form : formSet_.Forms) {
            for (STATEMENT& statement : form.Statements) {
                if (statement.Width > 0 && statement.Question.VarStoreId == 0)
                    statement.OwnAnswer =
                        TRY(Allocated(PoolArray<uint8_t>::Allocate(statement.Width)));
                if (!statement.TakesText() && !statement.IsList())
                    StoreNumber(formSet_.AnswerOf(statement), statement.Default);
            }
        }
        return EFI_SUCCESS;
    }

    FORM_SET formSet_ = {};
    Array<SCOPE> scopes_;
};

} // namespace

Result<FORM_SET> ParseFormSet(Bytes opcodes, const EFI_GUID* guid)
{
    IfrReader reader(opcodes);
    while (const std::optional<IFR_OPCODE> opcode = reader.Next()) {
        const auto header = opcode->As<EFI_IFR_FORM_SET>();
        if (opcode->Code == EFI_IFR_FORM_SET_OP && header && (!guid || header->Guid == *guid))
            return FormParser().Parse(reader, *header);
    }
    return EFI_NOT_FOUND;
}

Result<FORM_SET> ParseFormSet(const PACKAGE_LIST& list, const EFI_GUID* guid)
{
    for (const STORED_PACKAGE& package : list.Others) {
        if (package.Type != EFI_HII_PACKAGE_FORMS)
            continue;
        Result<FORM_SET> formSet =
            ParseFormSet(HII_PACKAGE{package.Type, package.Encoded.Span()}.Body(), guid);
        if (formSet.Status() != EFI_NOT_FOUND)
            return formSet;
    }
    return EFI_NOT_FOUND;
}

} // namespace standin::hii
