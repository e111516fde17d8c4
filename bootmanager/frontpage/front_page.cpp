#include "bootmanager/frontpage/front_page.h"

#include "base/dxe/variable.h"
#include "base/hii/form_driver.h"
#include "base/status_code.h"
#include "bootmanager/frontpage/banner.h"
#include "bootmanager/frontpage/page_form.h"
#include "bootmanager/screens/form_sets.h"
#include "bootmanager/screens/leaving.h"

namespace front_page {
namespace {

constexpr EFI_GUID gVendorGuid = "8e6d99ee-7531-48f8-8745-7f6144468ff2"_guid;
constexpr EFI_GUID gFrontPageClassGuid = "e58809f8-fbc1-48e2-883a-a30fdc4b441e"_guid;
constexpr uint32_t kProgressAwaitingInput = 0x03050006;

constexpr NarrowView kDefaultLanguages = "en;fr;en-US;fr-FR";
constexpr size_t kMaxLanguages = UINT8_MAX + 1;

Result<Array<NarrowString>> ReadLanguageCodes()
{
    const Result<PoolArray<uint8_t>> stored = ReadGlobalVariableAlloc(u"PlatformLangCodes");
    NarrowView list = stored ? TextIn<char>(*stored) : kDefaultLanguages;
    Array<NarrowString> codes;
    while (!list.empty() && codes.Size() < kMaxLanguages) {
        NarrowString code = TRY(Allocated(NarrowString(TakeField(list, ';'))));
        TRY(Allocated(code.IsEmpty() || codes.Append(std::move(code))));
    }
    return codes;
}

class FrontPage final : public FormDriver {
public:
    FrontPage() : FormDriver(gFormSet) {}

    EFI_STATUS InitializeFrontPage();

private:
    EFI_STATUS UpdateFrontPageForm();
    EFI_STATUS BuildLanguageOneOf(IFR_OPCODE_BUFFER& rows);
    EFI_STATUS BuildFormSetList(IFR_OPCODE_BUFFER& rows);

    EFI_STATUS OnQuestion(const FORM_EVENT& event) override;
    EFI_STATUS SetPlatformLanguage(uint8_t index);

    RowTexts texts_;
    Array<NarrowString> languages_;
    uint8_t currentLanguageIndex_ = 0;
};

EFI_STATUS FrontPage::InitializeFrontPage()
{
    TRY(Publish({.VendorGuid = gVendorGuid}));
    UpdateFrontPageBanner(HiiHandle());
    return UpdateFrontPageForm();
}

EFI_STATUS FrontPage::UpdateFrontPageForm()
{
    IFR_OPCODE_BUFFER rows;
    texts_.Begin(HiiHandle());
    TRY(BuildLanguageOneOf(rows));
    AppendIfrSubtitle(rows, Msg::Blank);
    TRY(BuildFormSetList(rows));
    AppendIfrSubtitle(rows, Msg::Blank);
    AppendIfrAction(rows,
                    {Question::Continue, Msg::Continue, Msg::Continue, EFI_IFR_FLAG_CALLBACK});
    AppendIfrAction(rows, {Question::Reset, Msg::Reset, Msg::Reset, EFI_IFR_FLAG_CALLBACK});
    return Rewrite(Section::Menu, rows);
}

EFI_STATUS FrontPage::BuildLanguageOneOf(IFR_OPCODE_BUFFER& rows)
{
    languages_ = TRY(ReadLanguageCodes());
    const NarrowString current = PlatformLanguage();
    IFR_OPCODE_BUFFER options;
    for (size_t index = 0; index < languages_.Size(); index++) {
        const NarrowString& code = languages_[index];
        WideString name = FetchHiiStringInLanguage({HiiHandle(), Msg::LanguageName}, code.CStr());
        const EFI_STRING_ID text = TRY(texts_.Add(name ? std::move(name) : Widen(code)));
        const bool isCurrent = code == current.View();
        if (isCurrent)
            currentLanguageIndex_ = static_cast<uint8_t>(index);
        AppendIfrOneOfOption(options, {.Text = text, .Value = index, .Default = isCurrent});
    }
    AppendIfrOneOf(rows,
                   {Question::Language, Msg::Language, Msg::LanguageHelp, EFI_IFR_FLAG_CALLBACK},
                   EFI_IFR_TYPE_NUM_SIZE_8, options);
    return EFI_SUCCESS;
}

EFI_STATUS FrontPage::BuildFormSetList(IFR_OPCODE_BUFFER& rows)
{
    const setup::FormSetMenu menu =
        TRY(setup::FindFormSets(gFrontPageClassGuid, setup::PER_PACKAGE_LIST::Last));
    for (size_t question = Question::FirstFormSet; const setup::FORM_SET_MENU_ENTRY& entry : menu)
        TRY(setup::AppendFormSetEntry(rows, texts_, entry, Msg::MissingString, question++));
    return EFI_SUCCESS;
}

EFI_STATUS FrontPage::OnQuestion(const FORM_EVENT& event)
{
    if (event.Action == EFI_BROWSER_ACTION_RETRIEVE && event.Question == Question::Language) {
        event.Value.u8 = currentLanguageIndex_;
        return EFI_SUCCESS;
    }
    TRY(Require(event.Action == EFI_BROWSER_ACTION_CHANGED, EFI_UNSUPPORTED));
    switch (event.Question) {
    case Question::Language:
        return SetPlatformLanguage(event.Value.u8);
    case Question::Continue:
        event.Request = EFI_BROWSER_ACTION_REQUEST_EXIT;
        return EFI_SUCCESS;
    case Question::Reset:
        setup::ResetCold();
        return EFI_UNSUPPORTED;
    default:
        return EFI_UNSUPPORTED;
    }
}

EFI_STATUS FrontPage::SetPlatformLanguage(uint8_t index)
{
    TRY(Require(index < languages_.Size(), EFI_INVALID_PARAMETER));
    if (IsError(WriteVariable(u"PlatformLang", gGlobalVariableGuid, kNonVolatile,
                              languages_[index].TerminatedBytes())))
        return EFI_DEVICE_ERROR;
    currentLanguageIndex_ = index;
    return EFI_SUCCESS;
}

} // namespace

Result<EFI_BROWSER_ACTION_REQUEST> SendFrontPageForm()
{
    FrontPage page;
    TRY(page.InitializeFrontPage());
    ReportStatus(EFI_PROGRESS_CODE, kProgressAwaitingInput);
    return page.Show();
}

} // namespace front_page
