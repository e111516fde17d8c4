#include "standin/hii/visit.h"

#include "base/format.h"
#include "base/hii/packages.h"
#include "base/scope.h"
#include "standin/hii/answer_editor.h"
#include "standin/hii/dialogs.h"
#include "standin/hii/protocols.h"

namespace standin::hii {
namespace {

constinit const Visit* gInnermost = nullptr;
constinit bool gResetRequired = false;

bool HasFormSet(const PACKAGE_LIST& list, const EFI_GUID& guid)
{
    return ParseFormSet(list, &guid).Status() != EFI_NOT_FOUND;
}

// Several network ports have form sets of one GUID, so a goto may name its driver's path too.
EFI_HII_HANDLE FindTarget(const EFI_GUID& formSet, WideView driverPath)
{
    const PACKAGE_LIST* target = AllPackageLists().Find([&](const PACKAGE_LIST& list) {
        return HasFormSet(list, formSet) &&
               (driverPath.empty() || DriverPathTextOfPackageList(list.Handle) == driverPath);
    });
    return target ? target->Handle : nullptr;
}

bool Activates(EFI_INPUT_KEY key, const STATEMENT& question)
{
    const bool toggles = key.UnicodeChar == u' ' && question.Kind == EFI_IFR_CHECKBOX_OP;
    return (key.UnicodeChar == CHAR_CARRIAGE_RETURN || toggles) &&
           !question.Has(EFI_IFR_FLAG_READ_ONLY);
}

Result<bool> AskWhetherToSave(Screen& screen)
{
    CHOICE choices[] = {{WideString(OwnText(Msg::Save)), 1},
                        {WideString(OwnText(Msg::Discard)), 0}};
    const uint64_t chosen = TRY(AskChoice(screen, OwnText(Msg::Unsaved), choices, 1));
    return chosen != 0;
}

} // namespace

Result<STEP> Visit::Run(Screen& screen, EFI_HII_HANDLE handle, const EFI_GUID* formSet,
                        EFI_FORM_ID form)
{
    DriverLink link = TRY(DriverLink::Open(handle, formSet));
    Visit visit(screen, std::move(link));
    const ScopedValue innermost(gInnermost, &visit);
    TRY(visit.link_.LoadStores());
    return visit.Wander(form);
}

const FORM_SET* Visit::CurrentFormSet()
{
    return gInnermost ? &gInnermost->FormSet() : nullptr;
}

bool Visit::IsResetRequired()
{
    return gResetRequired;
}

void Visit::ForgetResetRequired()
{
    gResetRequired = false;
}

Result<FORM*> Visit::CurrentForm()
{
    TRY(link_.Refresh());
    return Require(FormSet().FindForm(trail_.Back().Form), EFI_NOT_FOUND);
}

Result<STEP> Visit::Wander(EFI_FORM_ID first)
{
    TRY(Enter(first));
    while (!trail_.IsEmpty()) {
        STEP step = TRY(ShowForm());
        if (step == STEP::Jump) {
            const Result<STEP> jumped = Jump();
            if (!jumped)
                complaint_ = {Msg::CannotOpen, jumped.Status()};
            step = jumped ? *jumped : STEP::Stay;
        }
        if (step == STEP::LeaveForm)
            trail_.Truncate(trail_.Size() - 1);
        else if (step != STEP::Stay)
            return step;
    }
    return STEP::LeaveFormSet;
}

Result<STEP> Visit::Jump()
{
    const EFI_GUID formSet = target_.FormSetGuid;
    if (GuidIsZero(formSet)) {
        if (target_.FormId != 0)
            TRY(Enter(target_.FormId));
        return STEP::Stay;
    }
    const PACKAGE_LIST* list = TRY(Require(FindPackageList(link_.Handle()), EFI_NOT_FOUND));
    const EFI_HII_HANDLE handle = FindTarget(formSet, Translator(*list)(target_.DevicePath));
    const STEP step = TRY(Run(screen_, handle, &formSet, target_.FormId));
    return step == STEP::LeaveBrowser ? step : STEP::Stay;
}

// Going to a form that the user came through is going back to it.
EFI_STATUS Visit::Enter(EFI_FORM_ID form)
{
    TRY(link_.Refresh());
    const FORM* found = TRY(Require(FormSet().FindForm(form), EFI_NOT_FOUND));
    for (size_t depth = 0; depth < trail_.Size(); depth++) {
        if (trail_[depth].Form == found->Id) {
            trail_.Truncate(depth + 1);
            return EFI_SUCCESS;
        }
    }
    return Allocated(trail_.Append({.Form = found->Id}));
}

Result<STEP> Visit::ShowForm()
{
    TRY(NotifyForm(EFI_BROWSER_ACTION_FORM_OPEN));
    TRY(NotifyForm(EFI_BROWSER_ACTION_RETRIEVE));
    STEP step = STEP::Stay;
    while (step == STEP::Stay)
        step = TRY(ServeKey());
    NotifyForm(EFI_BROWSER_ACTION_FORM_CLOSE); // a form that is gone needs no closing
    return step;
}

// Hidden questions hear of it too. What the driver asks for or refuses here does not count.
EFI_STATUS Visit::NotifyForm(EFI_BROWSER_ACTION action)
{
    const FORM* form = TRY(CurrentForm());
    for (const STATEMENT& statement : form->Statements) {
        if (action != EFI_BROWSER_ACTION_RETRIEVE || statement.OwnAnswer)
            (void)Notify(action, statement, FormSet().AnswerOf(statement));
    }
    return EFI_SUCCESS;
}

Result<STEP> Visit::ServeKey()
{
    FORM* form = TRY(CurrentForm());
    TRY(screen_.BeginPicture());
    const Translator texts(*FindPackageList(link_.Handle()));
    Page page(screen_, texts, FormSet(), *form, trail_.Back());
    page.Draw();
    if (const EFI_STATUS refusal = std::exchange(refusal_, EFI_SUCCESS); IsError(refusal))
        page.DrawNotice(Format(OwnText(Msg::Refused), refusal));
    if (const std::optional<COMPLAINT> complaint = std::exchange(complaint_, std::nullopt)) {
        ShowMessage(screen_, OwnText(Msg::Error),
                    Format(OwnText(complaint->Text), complaint->Status));
        return STEP::Stay;
    }

    const EFI_INPUT_KEY key = TRY(screen_.ShowAndReadKey());
    if (key.ScanCode == SCAN_ESC)
        return GoBack(*form).ValueOr(STEP::Stay);
    if (key.ScanCode == SCAN_F10)
        return SaveAnd(STEP::Stay);
    if (!link_.IsUpToDate()) // an event has changed the form meanwhile
        return STEP::Stay;

    const STATEMENT* question = page.Current();
    if (!question || !Activates(key, *question)) {
        page.Move(key);
        return STEP::Stay;
    }
    const Result<STEP> step = Activate(*form, *question, texts);
    if (step.Status() != EFI_ABORTED)
        refusal_ = step.Status();
    return step ? *step : STEP::Stay;
}

// An error means that nothing came of it.
Result<STEP> Visit::Activate(FORM& form, const STATEMENT& question, const Translator& texts)
{
    const auto answer = TRY(Allocated(PoolArray<uint8_t>::Allocate(question.Width)));
    const Deferred wipe([&answer] { WipeBytes(answer.Span()); });
    if (!answer.IsEmpty()) {
        CopyBytes(answer.Span(), FormSet().AnswerOf(question));
        TRY(AskAnswer(screen_, texts, question, answer.Span()));
    }

    TRY(Notify(EFI_BROWSER_ACTION_CHANGING, question, answer.Span()));
    if (question.Kind != EFI_IFR_REF_OP)
        return Change(form, question, answer.Span());
    target_ = question.Target;
    return STEP::Jump;
}

// `answer` ends up with the old one.
Result<STEP> Visit::Change(FORM& form, const STATEMENT& question, MutableBytes answer)
{
    const MutableBytes field = FormSet().AnswerOf(question);
    if (!field.empty())
        FormSet().BeginEdit(form);
    std::swap_ranges(field.begin(), field.end(), answer.begin());

    const auto request = Notify(EFI_BROWSER_ACTION_CHANGED, question, field);
    if (!request) {
        CopyBytes(field, answer);
        return request.Status();
    }
    if (question.Has(EFI_IFR_FLAG_RESET_REQUIRED) && question.Question.VarStoreId == 0)
        gResetRequired = true;
    return Obey(form, *request);
}

Result<EFI_BROWSER_ACTION_REQUEST> Visit::Notify(EFI_BROWSER_ACTION action,
                                                 const STATEMENT& question, MutableBytes answer)
{
    // A callback may show a message, another form or a whole operating system.
    if (question.Has(EFI_IFR_FLAG_CALLBACK))
        screen_.Invalidate();
    return link_.Notify(action, question, answer);
}

STEP Visit::Obey(FORM& form, EFI_BROWSER_ACTION_REQUEST request)
{
    switch (request) {
    case EFI_BROWSER_ACTION_REQUEST_RESET:
        gResetRequired = true;
        return STEP::LeaveBrowser;
    case EFI_BROWSER_ACTION_REQUEST_EXIT:
        return STEP::LeaveBrowser;
    case EFI_BROWSER_ACTION_REQUEST_SUBMIT:
        return SaveAnd(STEP::LeaveFormSet);
    case EFI_BROWSER_ACTION_REQUEST_FORM_SUBMIT_EXIT:
        return SaveAnd(STEP::LeaveForm);
    case EFI_BROWSER_ACTION_REQUEST_FORM_APPLY:
        return SaveAnd(STEP::Stay);
    case EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD_EXIT:
        FormSet().DiscardEdits(form);
        return STEP::LeaveForm;
    case EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD:
        FormSet().DiscardEdits(form);
        return STEP::Stay;
    default:
        return STEP::Stay;
    }
}

// Edits that a goto left behind on another form are asked about on leaving the form set.
Result<STEP> Visit::GoBack(FORM& form)
{
    if (trail_.Size() > 1 ? FormSet().HasEdits(form) : FormSet().HasEdits()) {
        const bool save = TRY(AskWhetherToSave(screen_));
        if (save)
            return SaveAnd(STEP::LeaveForm);
    }
    FormSet().DiscardEdits(form);
    return STEP::LeaveForm;
}

STEP Visit::SaveAnd(STEP next)
{
    const bool needsReset = FormSet().HasEdits(EFI_IFR_FLAG_RESET_REQUIRED);
    const EFI_STATUS saved = link_.SaveStores();
    screen_.Invalidate();

    // Saving changes the store: a box that asked for a deletion must not ask for a second one. Only
    // a driver that refuses the answers has surely acted on none of them.
    const EFI_STATUS reloaded = saved == EFI_INVALID_PARAMETER ? EFI_SUCCESS : link_.LoadStores();
    if (IsError(saved)) {
        complaint_ = {Msg::CannotSave, saved};
        return STEP::Stay;
    }
    gResetRequired = gResetRequired || needsReset;
    for (FORM& form : FormSet().Forms)
        form.Edited = false;
    return IsError(reloaded) ? STEP::LeaveFormSet : next;
}

} // namespace standin::hii
