#include "standin/hii/answer_editor.h"

#include "base/format.h"
#include "base/parse.h"
#include "base/scope.h"
#include "standin/hii/dialogs.h"

namespace standin::hii {
namespace {

WideString NumberText(const STATEMENT& question, uint64_t number)
{
    return Format(question.Hexadecimal ? u"%lx" : u"%lu", number);
}

std::optional<uint64_t> ParseNumber(const STATEMENT& question, WideView text)
{
    const PARSED_NUMBER number =
        question.Hexadecimal ? WideHexToNative(text) : WideDecimalToNative(text);
    if (text.empty() || IsError(number.Status) || number.End != text.size() ||
        number.Value < question.Minimum || number.Value > question.Maximum)
        return std::nullopt;
    return number.Value;
}

// The options that an ordered list names, up to the 0 that ends it, and then all the others.
Result<Array<CHOICE>> ChoicesOf(const Translator& texts, const STATEMENT& question,
                                Bytes order = {})
{
    Array<CHOICE> choices;
    for (const OPTION& option : question.Options) {
        WideString text = TRY(Allocated(WideString(texts(option.Text))));
        TRY(Allocated(choices.Append({std::move(text), option.Value})));
    }

    CHOICE* unplaced = choices.begin();
    ByteReader reader(order);
    while (const std::optional<Bytes> entry = reader.ReadBytes(IfrValueWidth(question.Type))) {
        const uint64_t value = NumberIn(*entry);
        if (value == 0)
            break;
        CHOICE* named = std::find_if(unplaced, choices.end(), [value](const CHOICE& choice) {
            return choice.Value == value;
        });
        if (named != choices.end())
            std::rotate(unplaced++, named, named + 1);
    }
    return choices;
}

EFI_STATUS AskOption(Screen& screen, const Translator& texts, const STATEMENT& question,
                     MutableBytes answer)
{
    TRY(Require(!question.Options.IsEmpty(), EFI_ABORTED));
    const Array<CHOICE> choices = TRY(ChoicesOf(texts, question));
    const WideString title(texts(question.Question.Header.Prompt));
    const uint64_t value = TRY(AskChoice(screen, title, choices.Span(), NumberIn(answer)));
    StoreNumber(answer, value);
    return EFI_SUCCESS;
}

EFI_STATUS AskList(Screen& screen, const Translator& texts, const STATEMENT& question,
                   MutableBytes answer)
{
    const Array<CHOICE> entries = TRY(ChoicesOf(texts, question, answer));
    const WideString title(texts(question.Question.Header.Prompt));
    TRY(AskOrder(screen, title, entries.Span()));

    ClearBytes(answer.data(), answer.size());
    ByteWriter writer(answer);
    for (const CHOICE& entry : entries)
        writer.Write(BytesOf(entry.Value).first(IfrValueWidth(question.Type)));
    return EFI_SUCCESS;
}

EFI_STATUS AskNumber(Screen& screen, const Translator& texts, const STATEMENT& question,
                     MutableBytes answer)
{
    constexpr size_t kMostDigits = 20;
    const Msg hint = question.Hexadecimal ? Msg::HexadecimalHint : Msg::DecimalHint;
    TEXT_FIELD field = {
        .Title = WideString(texts(question.Question.Header.Prompt)),
        .Hint = Format(OwnText(hint), question.Minimum, question.Maximum),
        .Text = NumberText(question, NumberIn(answer)),
        .MaxLength = kMostDigits,
    };
    for (;; field.Refused = true) {
        TRY(AskText(screen, field));
        if (const std::optional<uint64_t> number = ParseNumber(question, field.Text)) {
            StoreNumber(answer, *number);
            return EFI_SUCCESS;
        }
    }
}

EFI_STATUS AskString(Screen& screen, const Translator& texts, const STATEMENT& question,
                     MutableBytes answer)
{
    const bool masked = question.Kind == EFI_IFR_PASSWORD_OP;
    TEXT_FIELD field = {
        .Title = WideString(texts(question.Question.Header.Prompt)),
        .Hint = Format(OwnText(Msg::LengthHint), question.Minimum, question.Maximum),
        .Text = WideString(masked ? WideView() : TextIn<char16_t>(answer)),
        .MaxLength = question.Maximum,
        .Masked = masked,
    };
    const Deferred wipe([&field] { WipeBytes(MutableBytesOf(field.Text)); });
    for (;; field.Refused = true) {
        TRY(AskText(screen, field));
        if (field.Text.Length() >= question.Minimum) {
            StoreText(answer, field.Text);
            return EFI_SUCCESS;
        }
    }
}

WideString ListText(const Translator& texts, const STATEMENT& question, Bytes answer)
{
    constexpr size_t kMostLines = 10;
    const Array<CHOICE> entries = ChoicesOf(texts, question, answer).ValueOr({});
    WideString text;
    for (const CHOICE& entry : entries.Span().first(std::min(entries.Size(), kMostLines)))
        text.Append(entry.Text).Append(u'\n');
    if (entries.Size() > kMostLines)
        AppendFormat(text, OwnText(Msg::MoreEntries), entries.Size() - kMostLines);
    return text;
}

} // namespace

EFI_STATUS AskAnswer(Screen& screen, const Translator& texts, const STATEMENT& question,
                     MutableBytes answer)
{
    switch (question.Kind) {
    case EFI_IFR_CHECKBOX_OP:
        StoreNumber(answer, NumberIn(answer) == 0 ? 1 : 0);
        return EFI_SUCCESS;
    case EFI_IFR_ONE_OF_OP:
        return AskOption(screen, texts, question, answer);
    case EFI_IFR_ORDERED_LIST_OP:
        return AskList(screen, texts, question, answer);
    case EFI_IFR_NUMERIC_OP:
        return AskNumber(screen, texts, question, answer);
    default:
        return AskString(screen, texts, question, answer);
    }
}

WideString AnswerText(const Translator& texts, const STATEMENT& statement, Bytes answer)
{
    switch (statement.Kind) {
    case EFI_IFR_TEXT_OP:
        return WideString(texts(statement.TextTwo));
    case EFI_IFR_CHECKBOX_OP:
        return WideString(NumberIn(answer) != 0 ? u"[X]" : u"[ ]");
    case EFI_IFR_ONE_OF_OP: {
        const OPTION* option = statement.FindOption(NumberIn(answer));
        return Concat(u"<", option ? texts(option->Text) : u"?", u">");
    }
    case EFI_IFR_ORDERED_LIST_OP:
        return ListText(texts, statement, answer);
    case EFI_IFR_NUMERIC_OP:
        return Concat(u"[", NumberText(statement, NumberIn(answer)), u"]");
    case EFI_IFR_STRING_OP:
        if (statement.Has(EFI_IFR_FLAG_READ_ONLY))
            return WideString(TextIn<char16_t>(answer));
        return Concat(u"[", TextIn<char16_t>(answer), u"]");
    case EFI_IFR_PASSWORD_OP: // not even the length is given away
        return WideString(TextIn<char16_t>(answer).empty() ? u"[]" : u"[********]");
    default:
        return {};
    }
}

} // namespace standin::hii
