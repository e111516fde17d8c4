#include "network/iscsi/form/config_form.h"

#include "base/hii/row_texts.h"
#include "base/parse.h"
#include "network/iscsi/form/attempt_list.h"
#include "network/iscsi/form/attempt_page.h"
#include "network/iscsi/form/fields.h"
#include "network/iscsi/form/keywords.h"
#include "network/iscsi/form/pages_form.h"
#include "network/iscsi/settings/initiator_name.h"

namespace iscsi {
namespace {

constexpr Msg kModeNames[] = {Msg::Disabled, Msg::Enabled, Msg::EnabledForMpio};
constexpr Msg kIpModeNames[] = {Msg::Ip4, Msg::Ip6, Msg::Autoconfigure};

IFR_QUESTION FieldQuestion(size_t offset, IFR_TEXT prompt, IFR_TEXT help)
{
    return {.Id = kFirstFieldQuestion + offset,
            .Prompt = prompt,
            .Help = help,
            .Store = kStoreId,
            .Offset = offset};
}

WideString DescribeAttempt(const ISCSI_ATTEMPT_RECORD& attempt)
{
    const ISCSI_NIC_INFO& nic = *gGlobal.FindNicInfo(attempt.NicIndex);
    return Format(FetchHiiString(Msg::AttemptRowHelp), nic.MacText, nic.PciBus, nic.PciDevice,
                  nic.PciFunction, FetchHiiString(kModeNames[attempt.IscsiMode]),
                  FetchHiiString(kIpModeNames[attempt.IpMode]));
}

EFI_STATUS RequireInitiatorName()
{
    char name[kIscsiNameSize];
    const EFI_STATUS status = ReadInitiatorName(name);
    return IsError(status) ? Refuse(Msg::NameFirst, status) : status;
}

EFI_STATUS SetInitiatorName(const ANSWERS& answers)
{
    const EFI_STATUS status = WriteInitiatorName(answers.InitiatorName);
    return IsError(status) ? Refuse(Msg::BadName, status) : status;
}

// Of the first element that a configuration names.
uint64_t ConfigOffsetOf(WideView configuration)
{
    constexpr WideView kKey = u"&OFFSET=";
    const size_t key = configuration.find(kKey);
    return key == WideView::npos ? 0 : WideHexValue64(configuration.substr(key + kKey.size()));
}

AttemptOrder MarkedAttempts(const ANSWERS& page)
{
    AttemptOrder marked;
    size_t place = 0;
    for (const LISTED_ATTEMPT& attempt : gGlobal.AttemptList) {
        if (page.DeleteAttemptList[place++])
            marked.Append(attempt.AttemptIndex);
    }
    return marked;
}

class ISCSI_FORM_DATA final : public StoreFormDriver<ANSWERS> {
public:
    ISCSI_FORM_DATA() : StoreFormDriver(gFormSet) {}

    EFI_STATUS RefreshAttemptList();

private:
    EFI_STATUS Load(ANSWERS& answers) override;
    EFI_STATUS Save(ANSWERS& answers, const CONFIG_ROUTE& route) override;
    EFI_STATUS OnQuestion(const FORM_EVENT& event) override;

    EFI_STATUS EnterPage(EFI_QUESTION_ID question, ANSWERS& page);
    EFI_STATUS BuildMacSelectionForm();
    EFI_STATUS BuildDeleteForm(ANSWERS& page);
    EFI_STATUS BuildOrderForm(ANSWERS& page);
    EFI_STATUS BeginNewAttempt(uint8_t nicIndex);
    EFI_STATUS SelectAttempt(EFI_QUESTION_ID question, ANSWERS& page);
    Result<EFI_BROWSER_ACTION_REQUEST> ActOnAnswer(EFI_QUESTION_ID question, ANSWERS& page);
    EFI_STATUS Commit(EFI_QUESTION_ID question, const ANSWERS& page);

    std::optional<AttemptCopy> currentAttempt_; // the draft on the attempt's page
    RowTexts attemptTexts_;
    RowTexts nicTexts_;
};

EFI_STATUS ISCSI_FORM_DATA::RefreshAttemptList()
{
    // The list has changed under the draft, or has just taken it in.
    currentAttempt_.reset();

    IFR_OPCODE_BUFFER rows;
    attemptTexts_.Begin(HiiHandle());
    for (LISTED_ATTEMPT& attempt : gGlobal.AttemptList) {
        const EFI_STRING_ID title =
            TRY(attemptTexts_.Add(Format(FetchHiiString(Msg::AttemptRow), attempt.AttemptIndex)));
        const EFI_STRING_ID help = TRY(attemptTexts_.Add(DescribeAttempt(attempt)));
        attempt.TitleStringId = title;
        attempt.HelpStringId = help;
        const size_t id = Question::OpenAttempt + attempt.AttemptIndex;
        AppendIfrGoto(rows, {id, title, help, EFI_IFR_FLAG_CALLBACK}, Form::Attempt);
    }
    return Rewrite(Section::Attempts, rows);
}

EFI_STATUS ISCSI_FORM_DATA::BuildMacSelectionForm()
{
    TRY(RequireInitiatorName());
    IFR_OPCODE_BUFFER rows;
    nicTexts_.Begin(HiiHandle());
    for (const ISCSI_NIC_INFO& nic : gGlobal.NicList) {
        const EFI_STRING_ID title =
            TRY(nicTexts_.Add(Format(FetchHiiString(Msg::NicRow), nic.MacText)));
        const EFI_STRING_ID help = TRY(nicTexts_.Add(
            Format(FetchHiiString(Msg::NicRowHelp), nic.PciBus, nic.PciDevice, nic.PciFunction)));
        const size_t id = Question::ChooseNic + nic.NicIndex;
        AppendIfrGoto(rows, {id, title, help, EFI_IFR_FLAG_CALLBACK}, Form::Attempt);
    }
    return Rewrite(Section::Nics, rows);
}

EFI_STATUS ISCSI_FORM_DATA::BuildDeleteForm(ANSWERS& page)
{
    ClearBytes(page.DeleteAttemptList, sizeof(page.DeleteAttemptList));
    IFR_OPCODE_BUFFER rows;
    size_t offset = offsetof(ANSWERS, DeleteAttemptList);
    for (const LISTED_ATTEMPT& attempt : gGlobal.AttemptList)
        AppendIfrCheckbox(rows,
                          FieldQuestion(offset++, attempt.TitleStringId, attempt.HelpStringId));
    return Rewrite(Section::Delete, rows);
}

EFI_STATUS ISCSI_FORM_DATA::BuildOrderForm(ANSWERS& page)
{
    ClearBytes(page.DynamicOrderedList, sizeof(page.DynamicOrderedList));
    ByteWriter order(page.DynamicOrderedList);
    IFR_OPCODE_BUFFER options;
    for (const LISTED_ATTEMPT& attempt : gGlobal.AttemptList) {
        order.Write(attempt.AttemptIndex);
        AppendIfrOneOfOption(options,
                             {.Text = attempt.TitleStringId, .Value = attempt.AttemptIndex});
    }

    IFR_OPCODE_BUFFER rows;
    const IFR_QUESTION list =
        FieldQuestion(offsetof(ANSWERS, DynamicOrderedList), Msg::ChangeOrder, Msg::ChangeOrder);
    if (!gGlobal.AttemptList.IsEmpty())
        AppendIfrOrderedList(rows, list, kMaxAttempts, options);
    return Rewrite(Section::Order, rows);
}

EFI_STATUS ISCSI_FORM_DATA::BeginNewAttempt(uint8_t nicIndex)
{
    const ISCSI_NIC_INFO* nic = TRY(Require(gGlobal.FindNicInfo(nicIndex), EFI_NOT_FOUND));
    const AttemptOrder slots = TRY(ReadOrderVariable(kInitialAttemptOrder));
    TRY(Require(!slots.IsEmpty(), EFI_NOT_FOUND));
    for (const uint8_t index : slots) {
        if (const Result<AttemptCopy> slot = ReadAttempt(index); slot && !slot->InUse) {
            AssignToNic(currentAttempt_.emplace(*slot), *nic);
            return EFI_SUCCESS;
        }
    }

    // Not EFI_UNSUPPORTED, on which a browser would open the page all the same.
    return Refuse(Msg::NoFreeSlot, EFI_OUT_OF_RESOURCES);
}

// The goto's id has the number of the adapter or of the attempt in its low byte.
EFI_STATUS ISCSI_FORM_DATA::SelectAttempt(EFI_QUESTION_ID question, ANSWERS& page)
{
    const auto index = static_cast<uint8_t>(question);
    if (question - index == Question::ChooseNic) {
        TRY(BeginNewAttempt(index));
    } else if (question - index == Question::OpenAttempt) {
        const LISTED_ATTEMPT* attempt = TRY(Require(gGlobal.FindAttempt(index), EFI_NOT_FOUND));
        currentAttempt_.emplace(*attempt);
    } else {
        return EFI_SUCCESS;
    }
    AttemptToNvData(*currentAttempt_, page);
    return EFI_SUCCESS;
}

EFI_STATUS ISCSI_FORM_DATA::EnterPage(EFI_QUESTION_ID question, ANSWERS& page)
{
    switch (question) {
    case Question::AddAttempt:
        return BuildMacSelectionForm();
    case Question::DeleteAttempts:
        return BuildDeleteForm(page);
    case Question::ChangeOrder:
        return BuildOrderForm(page);
    default:
        return SelectAttempt(question, page);
    }
}

EFI_STATUS ISCSI_FORM_DATA::Commit(EFI_QUESTION_ID question, const ANSWERS& page)
{
    if (question == Question::SaveAttempt) {
        TRY(Require(currentAttempt_.has_value(), EFI_NOT_FOUND));
        TRY(NvDataToAttempt(page, *currentAttempt_));
    } else if (question == Question::CommitDeletion) {
        TRY(DeleteAttempts(MarkedAttempts(page)));
    } else {
        AttemptOrder order;
        order.AppendAll(page.DynamicOrderedList);
        TRY(ApplyAttemptOrder(order));
    }
    return RefreshAttemptList();
}

Result<EFI_BROWSER_ACTION_REQUEST> ISCSI_FORM_DATA::ActOnAnswer(EFI_QUESTION_ID question,
                                                                ANSWERS& page)
{
    switch (question) {
    case Question::InitiatorName:
        TRY(SetInitiatorName(page));
        return EFI_BROWSER_ACTION_REQUEST_FORM_APPLY;
    case Question::SaveAttempt:
    case Question::CommitDeletion:
    case Question::CommitOrder:
        TRY(Commit(question, page));
        return EFI_BROWSER_ACTION_REQUEST_FORM_SUBMIT_EXIT;
    case Question::DiscardDeletion:
    case Question::DiscardOrder:
        return EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD_EXIT;
    case Question::AddAttempt:
    case Question::DeleteAttempts:
    case Question::ChangeOrder:
        return EFI_BROWSER_ACTION_REQUEST_NONE;
    default:
        TRY(Require(currentAttempt_.has_value(), EFI_NOT_FOUND));
        TRY(TakeAnswer(question, page, *currentAttempt_));
        return EFI_BROWSER_ACTION_REQUEST_NONE;
    }
}

EFI_STATUS ISCSI_FORM_DATA::OnQuestion(const FORM_EVENT& event)
{
    if (event.Action == EFI_BROWSER_ACTION_FORM_OPEN ||
        event.Action == EFI_BROWSER_ACTION_FORM_CLOSE)
        return EFI_SUCCESS;
    const bool changed = event.Action == EFI_BROWSER_ACTION_CHANGED;
    TRY(Require(changed || event.Action == EFI_BROWSER_ACTION_CHANGING, EFI_UNSUPPORTED));

    const auto page = TRY(Allocated(PoolNew<Wiped<ANSWERS>>()));
    TRY(FetchAnswers(*page));
    if (changed)
        event.Request = TRY(ActOnAnswer(event.Question, *page));
    else
        TRY(EnterPage(event.Question, *page));
    return PushAnswers(*page);
}

EFI_STATUS ISCSI_FORM_DATA::Load(ANSWERS& answers)
{
    if (currentAttempt_)
        AttemptToNvData(*currentAttempt_, answers);
    AllAttemptsToKeywordData(answers);
    char name[kIscsiNameSize];
    ReadInitiatorName(name);
    StoreText(answers.InitiatorName, name);
    return EFI_SUCCESS;
}

// Of the pages' answers only the name is saved this way. A keyword routes just its own field.
EFI_STATUS ISCSI_FORM_DATA::Save(ANSWERS& answers, const CONFIG_ROUTE& route)
{
    if (answers.InitiatorName[0] != 0)
        return SetInitiatorName(answers);
    const uint64_t offset = ConfigOffsetOf(route.Configuration);
    if (offset < offsetof(ANSWERS, MacSelectionText))
        return EFI_SUCCESS;
    TRY(RequireInitiatorName());
    TRY(ApplyKeyword(offset, answers));
    return RefreshAttemptList();
}

constinit PoolPtr<ISCSI_FORM_DATA> gForm;

} // namespace

EFI_STATUS IscsiFormInstall()
{
    PoolPtr<ISCSI_FORM_DATA> form = TRY(Allocated(PoolNew<ISCSI_FORM_DATA>()));
    TRY(form->Publish({.VendorGuid = gFormSetGuid}));
    TRY(form->Rewrite(Section::Keywords, BuildKeywordQuestions(form->HiiHandle())));
    gForm = std::move(form);
    return EFI_SUCCESS;
}

EFI_STATUS IscsiFormUninstall()
{
    TRY(gForm->Withdraw());
    gForm.reset();
    return EFI_SUCCESS;
}

EFI_STATUS RefreshAttemptList()
{
    return gForm->RefreshAttemptList();
}

} // namespace iscsi
