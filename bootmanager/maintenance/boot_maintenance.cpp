#include "bootmanager/maintenance/boot_maintenance.h"

#include "base/scope.h"
#include "bootmanager/explorer/file_explorer.h"
#include "bootmanager/maintenance/pages.h"
#include "bootmanager/maintenance/pages_form.h"
#include "bootmanager/options/automatic.h"
#include "bootmanager/screens/leaving.h"

namespace maintenance {
namespace {

constexpr EFI_GUID gVendorGuid = "165a028f-0bb2-4b5f-8747-77592e3f6499"_guid;

// A goto has the id of its form. Answers and actions have higher ones.
constexpr EFI_FORM_ID kLastForm = Form::TextMode;

class BootMaintenance final : public StoreFormDriver<BMM_FORM_DATA> {
public:
    BootMaintenance() : StoreFormDriver(gFormSet) {}

    EFI_STATUS Start();
    void ShowOptionDescriptionPage(const FORM_SECTION& page, DpView file);

private:
    EFI_STATUS Load(BMM_FORM_DATA& data) override;
    EFI_STATUS Prefill(BMM_FORM_DATA& data) override { return Load(data); }
    EFI_STATUS Save(BMM_FORM_DATA& data, const CONFIG_ROUTE& route) override;

    EFI_STATUS OnQuestion(const FORM_EVENT& event) override;
    EFI_STATUS OnMainPageOpen();
    EFI_STATUS OnGoto(EFI_QUESTION_ID question);
    EFI_STATUS OnChange(const FORM_EVENT& event);
    EFI_STATUS OnAction(const FORM_EVENT& event);
    void ReconcileAnswers() const;
    EFI_STATUS Explore(explorer::CHOOSE_FILE_HANDLER handler);
    EFI_STATUS FollowOptionChanges(FunctionRef<void()> cause);

    // A page at each of three depths can be on the user's way back.
    Page MainPage() { return {*this, settings_, mainTexts_}; }
    Page ListPage() { return {*this, settings_, listTexts_}; }
    Page ItemPage() { return {*this, settings_, itemTexts_}; }

    SETTINGS settings_;
    bool wasOpened_ = false;
    EFI_FORM_ID lastList_ = 0;
    RowTexts mainTexts_;
    RowTexts listTexts_;
    RowTexts itemTexts_;
};

constinit PoolPtr<BootMaintenance> gMaintenance;

// The explorer stays open when the image returns.
bool BootFromFileHandler(DpView file)
{
    const WideString name = FileNameOfDevicePath(file);
    Result<boot::LOAD_OPTION_RECORD> option = boot::InitLoadOptionRecord(
        {.Attributes = LOAD_OPTION_ACTIVE, .Description = name, .FilePath = file});
    if (name && option)
        setup::BootFromSetup(*option);
    return false;
}

bool AddBootOptionFileHandler(DpView file)
{
    gMaintenance->ShowOptionDescriptionPage(Section::NewBootOption, file);
    return true;
}

bool AddDriverOptionFileHandler(DpView file)
{
    gMaintenance->ShowOptionDescriptionPage(Section::NewDriverOption, file);
    return true;
}

// Without knowing the consoles, a commit would drop them.
EFI_STATUS BootMaintenance::Start()
{
    TRY(settings_.Read());
    return Publish({.VendorGuid = gVendorGuid});
}

EFI_STATUS BootMaintenance::Load(BMM_FORM_DATA& data)
{
    data = settings_.Committed;
    return EFI_SUCCESS;
}

// The user may stay on the page, whose rows name options by their place in the menu.
EFI_STATUS BootMaintenance::Save(BMM_FORM_DATA& data, const CONFIG_ROUTE& route)
{
    const EFI_STATUS status = settings_.Commit(data, route);
    MainPage().BuildBmmMainPage();
    ListPage().BuildBmmPage(lastList_);
    return status;
}

EFI_STATUS BootMaintenance::OnQuestion(const FORM_EVENT& event)
{
    switch (event.Action) {
    case EFI_BROWSER_ACTION_FORM_OPEN:
        // A page that cannot be brought up to date still shows what it showed.
        if (event.Question == Question::Opened)
            (void)OnMainPageOpen();
        return EFI_SUCCESS;
    case EFI_BROWSER_ACTION_CHANGING:
        return OnGoto(event.Question);
    case EFI_BROWSER_ACTION_CHANGED:
        return OnChange(event);
    default:
        return EFI_UNSUPPORTED;
    }
}

// The answers that name an option by its place count only once they have been heard here.
EFI_STATUS BootMaintenance::OnChange(const FORM_EVENT& event)
{
    const size_t offset = event.Question - kFirstFieldQuestion;
    if (event.Question < kFirstFieldQuestion || offset >= sizeof(BMM_FORM_DATA))
        return OnAction(event);
    if (offset == FIELD_OF(BootNext).Offset)
        return settings_.HearBootNext(event.Value.u32);
    for (const OPTION_LIST list : {kBootList, kDriverList}) {
        const FIELD field = DeleteField(list);
        if (offset - field.Offset < field.Size)
            settings_.HearDeletion(list, offset - field.Offset, event.Value.b);
    }
    return EFI_SUCCESS;
}

EFI_STATUS BootMaintenance::OnAction(const FORM_EVENT& event)
{
    switch (event.Question) {
    case Question::Commit:
    case Question::CommitBoot:
    case Question::CommitDriver:
        event.Request = EFI_BROWSER_ACTION_REQUEST_FORM_SUBMIT_EXIT;
        break;
    case Question::Discard:
        settings_.ForgetDeletions();
        event.Request = EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD_EXIT;
        break;
    case Question::DiscardBoot:
    case Question::DiscardDriver:
        event.Request = EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD_EXIT;
        break;
    case Question::Reset:
        setup::ResetCold();
        break;
    default:
        break;
    }
    return EFI_SUCCESS;
}

EFI_STATUS BootMaintenance::OnMainPageOpen()
{
    return FollowOptionChanges([this] {
        if (!std::exchange(wasOpened_, true))
            boot::RefreshAutoBootOptions();
    });
}

// Other screens, a nested commit and whatever was booted can all have changed the options.
EFI_STATUS BootMaintenance::FollowOptionChanges(FunctionRef<void()> cause)
{
    const auto answers = TRY(Allocated(PoolNew<BMM_FORM_DATA>()));
    if (IsError(FetchAnswers(*answers)))
        *answers = settings_.Committed;
    settings_.ReadOptionsAfter(cause, *answers);
    PushAnswers(*answers);
    return MainPage().BuildBmmMainPage();
}

EFI_STATUS BootMaintenance::OnGoto(EFI_QUESTION_ID question)
{
    switch (question) {
    case Question::AddBoot:
        return Explore(AddBootOptionFileHandler);
    case Question::DriverFromFile:
        return Explore(AddDriverOptionFileHandler);
    case Question::BootFromFile:
        return Explore(BootFromFileHandler);
    default:
        break;
    }
    if (question >= Question::FirstHandle)
        return ItemPage().BuildHandleDescriptionPage(question - Question::FirstHandle);
    if (question >= Question::FirstComPort)
        return ItemPage().BuildComAttributePage(question - Question::FirstComPort);
    if (question > kLastForm)
        return EFI_SUCCESS;
    lastList_ = question;
    ReconcileAnswers();
    return ListPage().BuildBmmPage(question);
}

// So that a page does not show ticks and an order that the browser kept from before a commit.
void BootMaintenance::ReconcileAnswers() const
{
    const PoolPtr<BMM_FORM_DATA> answers = PoolNew<BMM_FORM_DATA>();
    if (answers && !IsError(FetchAnswers(*answers))) {
        settings_.Reconcile(*answers);
        PushAnswers(*answers);
    }
}

EFI_STATUS BootMaintenance::Explore(explorer::CHOOSE_FILE_HANDLER handler)
{
    return FollowOptionChanges(
        [handler] { (void)explorer::PickFile({.FileType = u".efi", .Handler = handler}); });
}

void BootMaintenance::ShowOptionDescriptionPage(const FORM_SECTION& page, DpView file)
{
    const ScopedValue chosen(settings_.ChosenFile, file);
    if (!IsError(ItemPage().UpdateOptionDescriptionPage(page, file)))
        (void)Show(page.Form);
}

} // namespace

EFI_STATUS BootMaintenanceConstructor()
{
    gMaintenance = TRY(Allocated(PoolNew<BootMaintenance>()));
    return gMaintenance->Start();
}

void BootMaintenanceDestructor()
{
    gMaintenance.reset();
}

} // namespace maintenance
