#include "network/iscsi/form/keywords.h"

#include "network/iscsi/form/attempt_list.h"
#include "network/iscsi/form/fields.h"
#include "network/iscsi/form/keyword_table.h"
#include "network/iscsi/form/pages_form.h"

namespace iscsi {
namespace {

constexpr char kNameSpace[] = "x-UEFI-ns";

// The two DHCP rows would take the ids of the attempts' gotos, and so lie lower by this much.
constexpr size_t kDodge = 0x1000;

size_t QuestionIdOf(const KEYWORD& keyword, uint8_t index)
{
    const size_t first = kFirstFieldQuestion + keyword.Field.FirstOffset;
    const bool collides = first + kMaxAttempts > Question::OpenAttempt &&
                          first <= Question::OpenAttempt + kMaxAttempts;
    return first + index - 1 - (collides ? kDodge : 0);
}

// 0 after a failure. `languages` are the list's readable ones, looked up once for all prompts.
EFI_STRING_ID MakePrompt(EFI_HII_HANDLE handle, NarrowView languages, const KEYWORD& keyword,
                         uint8_t index)
{
    char16_t text[kListTextSize];
    WideFormat(text, "STR_ISCSI_%a_PROMPT%d", keyword.Prompt, index);
    const EFI_STRING_ID id = StoreHiiString({handle, kNewString}, text, languages);
    WideFormat(text, "%a:%d", keyword.Name, index);
    return id != 0 ? StoreHiiString({handle, id}, text, kNameSpace) : 0;
}

void AppendQuestion(IFR_OPCODE_BUFFER& rows, const KEYWORD& keyword, uint8_t index,
                    EFI_STRING_ID prompt)
{
    const IFR_QUESTION question = {
        .Id = QuestionIdOf(keyword, index),
        .Prompt = prompt,
        .Help = keyword.Help ? StringId(*keyword.Help) : prompt,
        .Flags = static_cast<uint8_t>(keyword.Store ? 0 : EFI_IFR_FLAG_READ_ONLY),
        .Store = kStoreId,
        .Offset = keyword.Field.OffsetFor(index),
    };
    if (keyword.Field.Kind == KEYWORD_FIELD::Text)
        return AppendIfrString(
            rows, question,
            {static_cast<uint8_t>(keyword.Least), static_cast<uint8_t>(keyword.Most)});
    const bool isByte = keyword.Field.Kind == KEYWORD_FIELD::Byte;
    AppendIfrNumeric(rows, question,
                     {.Type = isByte ? EFI_IFR_TYPE_NUM_SIZE_8 : EFI_IFR_TYPE_NUM_SIZE_16,
                      .Minimum = keyword.Least,
                      .Maximum = keyword.Most});
}

enum class LISTED : bool { No, Yes };

// "attempt:1 attempt:3": distinct attempts, all of them in the driver's list or all not.
std::optional<AttemptOrder> ParseAttemptList(WideView text, LISTED wanted)
{
    constexpr WideView kItem = u"attempt:";
    AttemptOrder list;
    while (!text.empty()) {
        const size_t item = text.find(kItem);
        if (item == WideView::npos)
            return std::nullopt;
        text.remove_prefix(item + kItem.size());
        if (std::find_if_not(text.begin(), text.end(), CharIsDecimalDigit) - text.begin() != 1)
            return std::nullopt;
        const uint8_t index = text[0] - u'0';
        if (!list.Append(index) || LISTED{gGlobal.FindAttempt(index) != nullptr} != wanted)
            return std::nullopt;
        text.remove_prefix(std::min<size_t>(text.size(), 2)); // the digit and a separator
    }
    return list;
}

EFI_STATUS WithAttemptList(WideView text, LISTED wanted, Msg complaint, auto action)
{
    const std::optional<AttemptOrder> list = ParseAttemptList(text, wanted);
    return list ? action(*list) : Refuse(complaint);
}

EFI_STATUS AddAttemptsByKeyword(const AttemptOrder& list)
{
    const ISCSI_NIC_INFO* nic =
        TRY(Require(gGlobal.FindNicInfo(gGlobal.CurrentNicIndex), EFI_NOT_FOUND));
    for (const uint8_t index : list) {
        const Result<AttemptCopy> slot = ReadAttempt(index);
        TRY(Require(slot && !slot->InUse, EFI_INVALID_PARAMETER));
    }
    for (const uint8_t index : list) {
        AttemptCopy attempt = TRY(ReadAttempt(index));
        AssignToNic(attempt, *nic);
        TRY(SaveAttempt(attempt));
    }
    return EFI_SUCCESS;
}

EFI_STATUS SelectNic(WideView macText)
{
    const NarrowString text = TRY(Allocated(Narrow(macText)));
    const ISCSI_NIC_INFO* nic =
        gGlobal.NicList.Find([&](auto& nic) { return nic.HasMacText(text); });
    TRY(Require(nic, EFI_NOT_FOUND));
    gGlobal.CurrentNicIndex = nic->NicIndex;
    return EFI_SUCCESS;
}

KEYWORD_VALUE ValueAt(const KEYWORD& keyword, Bytes field)
{
    if (keyword.Field.Kind != KEYWORD_FIELD::Text) {
        uint16_t number = 0;
        CopyBytes(MutableBytesOf(number), field.first(keyword.Field.Kind));
        return {number};
    }

    // One character more than the limit is enough to refuse it, and is never taken for a value.
    const WideView text = TextIn<char16_t>(field).substr(0, keyword.Most + 1);
    return {static_cast<uint16_t>(text.size()), text};
}

EFI_STATUS KeywordToAttempt(const KEYWORD& keyword, const KEYWORD_VALUE& value, uint8_t index)
{
    const LISTED_ATTEMPT* listed = gGlobal.FindAttempt(index);
    TRY(Require(listed && keyword.Store, EFI_INVALID_PARAMETER));
    if (keyword.Needs)
        TRY(Demand(keyword.Needs->Holds(*listed), keyword.Needs->Otherwise));
    if (value.Number < keyword.Least || value.Number > keyword.Most)
        return keyword.OutOfLimits ? Refuse(*keyword.OutOfLimits) : EFI_INVALID_PARAMETER;

    AttemptCopy changed = *listed;
    TRY(keyword.Store(changed, value));
    return SaveAttempt(changed);
}

} // namespace

IFR_OPCODE_BUFFER BuildKeywordQuestions(EFI_HII_HANDLE handle)
{
    const NarrowString languages = ListReadableLanguages(handle);
    if (languages.IsEmpty())
        return {.Failed = true};
    IFR_OPCODE_BUFFER rows;
    for (uint8_t index = 1; index <= kMaxAttempts; index++) {
        for (const KEYWORD& keyword : gKeywords) {
            const EFI_STRING_ID prompt = MakePrompt(handle, languages.View(), keyword, index);
            if (prompt == 0)
                return {.Failed = true};
            AppendQuestion(rows, keyword, index, prompt);
        }
    }
    return rows;
}

void AllAttemptsToKeywordData(ANSWERS& answers)
{
    if (gGlobal.AttemptList.IsEmpty())
        return;
    std::span<char16_t> names = answers.DisplayAttemptsText;
    for (const LISTED_ATTEMPT& attempt : gGlobal.AttemptList) {
        ShowAttempt(attempt, answers,
                    [&](const KEYWORD& row) { return row.Field.OffsetFor(attempt.AttemptIndex); });
        names = names.subspan(WideFormat(names, "Attempt:%d ", attempt.AttemptIndex));
    }

    std::span<char16_t> macs = answers.MacSelectionText;
    const char* before = "";
    for (const ISCSI_NIC_INFO& nic : gGlobal.NicList)
        macs = macs.subspan(WideFormat(macs, "%a%a", std::exchange(before, "/"), nic.MacText));
}

EFI_STATUS ApplyKeyword(size_t offset, const ANSWERS& answers)
{
    if (const WideView list = TextOf(answers.AddAttemptsText); !list.empty())
        return WithAttemptList(list, LISTED::No, Msg::BadAddList, AddAttemptsByKeyword);
    if (const WideView list = TextOf(answers.DeleteAttemptsText); !list.empty())
        return WithAttemptList(list, LISTED::Yes, Msg::BadDeleteList, DeleteAttempts);
    if (const WideView list = TextOf(answers.NewAttemptOrderText); !list.empty())
        return WithAttemptList(list, LISTED::Yes, Msg::BadOrderList, ApplyAttemptOrder);
    if (const WideView mac = TextOf(answers.MacSelectionText); !mac.empty())
        return SelectNic(mac);

    for (const KEYWORD& keyword : gKeywords) {
        for (uint8_t index = 1; index <= kMaxAttempts; index++) {
            if (keyword.Field.OffsetFor(index) == offset)
                return KeywordToAttempt(keyword, ValueAt(keyword, BytesOf(answers).subspan(offset)),
                                        index);
        }
    }
    return EFI_INVALID_PARAMETER;
}

} // namespace iscsi
