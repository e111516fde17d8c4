#include "bootmanager/maintenance/pages.h"

#include "base/format.h"
#include "bootmanager/maintenance/pages_form.h"
#include "bootmanager/screens/console_mode.h"
#include "bootmanager/screens/form_sets.h"
#include "bootmanager/screens/legacy.h"
#include "uefi/protocol/load_file.h"
#include "uefi/protocol/simple_file_system.h"

namespace maintenance {
namespace {

// Other drivers put their form sets on the main page by this class.
constexpr EFI_GUID gMaintenanceClassGuid = "b2dedc91-d59f-48d2-898a-12490c74a4e0"_guid;

constexpr size_t kMaxHandles = 0x1000;
constexpr IFR_LENGTH kHandleTextLength = {6, 75};

IFR_QUESTION FieldQuestion(size_t offset, IFR_TEXT prompt, IFR_TEXT help, uint8_t flags = 0)
{
    return {kFirstFieldQuestion + offset, prompt, help, flags, kStoreId, offset};
}

IFR_QUESTION CallbackRow(size_t id, IFR_TEXT prompt, IFR_TEXT help = Msg::Blank)
{
    return {id, prompt, help, EFI_IFR_FLAG_CALLBACK};
}

WideString DisplayText(DpView path)
{
    return DpToText(path, false, true);
}

// The devices that nothing can be loaded from.
Result<Array<DpView>> BuildDriverHandleMenu()
{
    Array<DpView> paths;
    for (EFI_HANDLE handle : HandlesWith(gDevicePathProtocolGuid)) {
        if (!HasProtocol(handle, gSimpleFileSystemProtocolGuid) &&
            !HasProtocol(handle, gLoadFileProtocolGuid))
            TRY(Allocated(paths.Append(DpOfHandle(handle))));
    }
    paths.Truncate(kMaxHandles);
    return paths;
}

} // namespace

WideString FileNameOfDevicePath(DpView path)
{
    WideString text = DisplayText(path);
    if (const size_t separator = text.View().rfind(u'\\'); separator != WideView::npos)
        text.Remove(0, separator + 1);
    return text;
}

Page::Page(const FormDriver& driver, const SETTINGS& settings, RowTexts& texts)
    : driver_(driver), settings_(settings), texts_(texts)
{
    texts_.Begin(driver_.HiiHandle());
}

Result<EFI_STRING_ID> Page::AddPathText(DpView path)
{
    return texts_.Add(DisplayText(path));
}

EFI_STATUS Page::EndBmmPage(const FORM_SECTION& section, bool withCommit)
{
    if (withCommit) {
        AppendIfrSubtitle(rows_, Msg::Blank);
        AppendIfrAction(rows_, CallbackRow(Question::Commit, Msg::Commit));
    }
    AppendIfrAction(rows_, CallbackRow(Question::Discard, Msg::Discard));
    return driver_.Rewrite(section, rows_);
}

EFI_STATUS Page::BuildBmmMainPage()
{
    const auto leadTo = [this](EFI_FORM_ID form, Msg prompt, Msg help) {
        AppendIfrGoto(rows_, CallbackRow(form, prompt, help), form);
    };
    leadTo(Form::BootOptions, Msg::BootOptions, Msg::BootOptionsHelp);
    leadTo(Form::DriverOptions, Msg::DriverOptions, Msg::DriverOptionsHelp);
    leadTo(Form::ConsoleOptions, Msg::ConsoleOptions, Msg::ConsoleOptionsHelp);
    AppendIfrGoto(rows_,
                  CallbackRow(Question::BootFromFile, Msg::BootFromFile, Msg::BootFromFileHelp),
                  Form::Main);

    const setup::FormSetMenu others =
        TRY(setup::FindFormSets(gMaintenanceClassGuid, setup::PER_PACKAGE_LIST::Last));
    for (const setup::FORM_SET_MENU_ENTRY& entry : others)
        TRY(setup::AppendFormSetEntry(rows_, texts_, entry, Msg::MissingString));

    AppendIfrSubtitle(rows_, Msg::Blank);
    TRY(AppendBootNextQuestion());
    AppendIfrNumeric(rows_,
                     {Question::Timeout, Msg::Timeout, Msg::TimeoutHelp, EFI_IFR_FLAG_CALLBACK,
                      kStoreId, FIELD_OF(Timeout).Offset},
                     {EFI_IFR_TYPE_NUM_SIZE_16, EFI_IFR_DISPLAY_UINT_DEC, 0, UINT16_MAX});
    return driver_.Rewrite(Section::Main, rows_);
}

EFI_STATUS Page::AppendBootNextQuestion()
{
    const auto entries = settings_.Options[kBootList].Entries();
    if (entries.empty())
        return EFI_SUCCESS;

    IFR_OPCODE_BUFFER choices;
    const auto offer = [&](IFR_TEXT text, size_t answer) {
        AppendIfrOneOfOption(choices, {text, EFI_IFR_TYPE_NUM_SIZE_32, answer,
                                       answer == settings_.Committed.BootNext});
    };
    for (size_t index = 0; index < entries.size(); index++) {
        const EFI_STRING_ID text = TRY(texts_.Add(entries[index].Description));
        offer(text, index);
    }
    offer(Msg::NoBootNext, kNoBootNext);
    AppendIfrOneOf(rows_,
                   FieldQuestion(FIELD_OF(BootNext).Offset, Msg::BootNext, Msg::BootNextHelp,
                                 EFI_IFR_FLAG_CALLBACK),
                   EFI_IFR_TYPE_NUM_SIZE_32, choices);
    return EFI_SUCCESS;
}

EFI_STATUS Page::BuildBmmPage(EFI_FORM_ID form)
{
    switch (form) {
    case Form::DeleteBoot:
        return BuildDeletePage(Section::DeleteBoot, kBootList);
    case Form::DeleteDriver:
        return BuildDeletePage(Section::DeleteDriver, kDriverList);
    case Form::BootOrder:
        return BuildOptionOrderPage(Section::BootOrder, kBootList);
    case Form::DriverOrder:
        return BuildOptionOrderPage(Section::DriverOrder, kDriverList);
    case Form::ConsoleIn:
        return BuildConsoleSelectionPage(Section::ConsoleIn, kConsoleIn);
    case Form::ConsoleOut:
        return BuildConsoleSelectionPage(Section::ConsoleOut, kConsoleOut);
    case Form::ConsoleError:
        return BuildConsoleSelectionPage(Section::ConsoleError, kConsoleError);
    case Form::TextMode:
        return BuildConsoleModePage();
    case Form::ComPorts:
        return BuildComPortListPage();
    case Form::Handles:
        return BuildDriverHandleListPage();
    default:
        return EFI_SUCCESS;
    }
}

EFI_STATUS Page::BuildDeletePage(const FORM_SECTION& section, OPTION_LIST list)
{
    const auto entries = settings_.Options[list].Entries();
    for (size_t index = 0; index < std::min(entries.size(), kMaxEntries); index++) {
        const boot::LOAD_OPTION_RECORD& option = entries[index];
        if (list == kBootList && setup::LegacyDeviceType(option))
            continue;
        const EFI_STRING_ID prompt = TRY(texts_.Add(option.Description));
        const EFI_STRING_ID help = TRY(AddPathText(option.FilePath.get()));
        AppendIfrCheckbox(rows_, FieldQuestion(DeleteField(list).Offset + index, prompt, help,
                                               EFI_IFR_FLAG_CALLBACK));
    }
    return EndBmmPage(section);
}

EFI_STATUS Page::BuildOptionOrderPage(const FORM_SECTION& section, OPTION_LIST list)
{
    const OptionMenu& menu = settings_.Options[list];
    IFR_OPCODE_BUFFER choices;
    for (const uint32_t element : settings_.Committed.Order[list]) {
        const std::optional<size_t> index = menu.IndexOf(element - 1);
        if (!index)
            break;
        const EFI_STRING_ID text = TRY(texts_.Add(menu.Entries()[*index].Description));
        AppendIfrOneOfOption(choices, {text, EFI_IFR_TYPE_NUM_SIZE_32, element});
    }
    if (!menu.Entries().empty()) {
        AppendIfrOrderedList(
            rows_, FieldQuestion(OrderField(list).Offset, Msg::ChangeOrder, Msg::ChangeOrder),
            kMaxEntries, choices);
    }
    return EndBmmPage(section);
}

EFI_STATUS Page::BuildConsoleSelectionPage(const FORM_SECTION& section, CONSOLE console)
{
    if (!settings_.Consoles.Known[console]) {
        AppendIfrSubtitle(rows_, Msg::ConsoleUnknown);
        return EndBmmPage(section, false);
    }
    const Array<CONSOLE_DEVICE>& devices = settings_.Consoles.Devices[console];
    const Array<TERMINAL>& terminals = settings_.Consoles.Terminals;
    const size_t count = std::min(devices.Size() + terminals.Size(), kMaxEntries);
    for (size_t index = 0; index < count; index++) {
        const DpOwner& path =
            index < devices.Size() ? devices[index].Path : terminals[index - devices.Size()].Port;
        const EFI_STRING_ID text = TRY(AddPathText(path.get()));
        AppendIfrCheckbox(
            rows_,
            FieldQuestion(ConsoleField(console).Offset + index, text, text, EFI_IFR_FLAG_CALLBACK),
            settings_.Committed.ConsoleChecks[console][index]);
    }
    return EndBmmPage(section);
}

EFI_STATUS Page::BuildConsoleModePage()
{
    IFR_OPCODE_BUFFER choices;
    for (size_t mode = 0; mode < TextModeCount(); mode++) {
        const Result<TEXT_SIZE> size = SizeOfTextMode(mode);
        if (!size)
            continue;
        const EFI_STRING_ID text = TRY(texts_.Add(Format("%d x %d", size->Columns, size->Rows)));
        AppendIfrOneOfOption(choices, {text, EFI_IFR_TYPE_NUM_SIZE_16, mode,
                                       mode == settings_.Committed.ConsoleOutMode});
    }
    if (choices.Data.IsEmpty())
        return driver_.Rewrite(Section::TextMode, choices);

    AppendIfrOneOf(rows_,
                   FieldQuestion(FIELD_OF(ConsoleOutMode).Offset, Msg::SetTextMode,
                                 Msg::SetTextMode, EFI_IFR_FLAG_RESET_REQUIRED),
                   EFI_IFR_TYPE_NUM_SIZE_16, choices);
    return EndBmmPage(Section::TextMode);
}

EFI_STATUS Page::BuildComPortListPage()
{
    const Array<TERMINAL>& terminals = settings_.Consoles.Terminals;
    for (size_t index = 0; index < std::min(terminals.Size(), kMaxEntries); index++) {
        const EFI_STRING_ID text = TRY(AddPathText(terminals[index].Port.get()));
        AppendIfrGoto(rows_, CallbackRow(Question::FirstComPort + index, text), Form::ComSettings);
    }
    return EndBmmPage(Section::ComPorts);
}

EFI_STATUS Page::BuildComAttributePage(size_t terminal)
{
    TRY(Require(terminal < std::min(settings_.Consoles.Terminals.Size(), kMaxEntries),
                EFI_INVALID_PARAMETER));
    for (const COM_SETTING& setting : kComSettings) {
        IFR_OPCODE_BUFFER choices;
        for (size_t answer = 0; answer < setting.Choices.size(); answer++) {
            AppendIfrOneOfOption(choices, {setting.Choices[answer].Text, EFI_IFR_TYPE_NUM_SIZE_8,
                                           answer, answer == setting.Default});
        }
        AppendIfrOneOf(rows_,
                       FieldQuestion(ComField(setting.Field).Offset + terminal, setting.Prompt,
                                     setting.Prompt, EFI_IFR_FLAG_CALLBACK),
                       EFI_IFR_TYPE_NUM_SIZE_8, choices);
    }
    return EndBmmPage(Section::ComSettings);
}

EFI_STATUS Page::BuildDriverHandleListPage()
{
    AppendIfrGoto(rows_, {Form::Main, Msg::GoBack, Msg::GoBack}, Form::Main);
    const Array<DpView> paths = TRY(BuildDriverHandleMenu());
    for (size_t question = Question::FirstHandle; DpView path : paths) {
        const EFI_STRING_ID text = TRY(AddPathText(path));
        AppendIfrGoto(rows_, CallbackRow(question++, text), Form::HandleOption);
    }
    return EndBmmPage(Section::Handles, false);
}

EFI_STATUS Page::BuildHandleDescriptionPage(size_t handle)
{
    const Array<DpView> paths = TRY(BuildDriverHandleMenu());
    TRY(Require(handle < paths.Size(), EFI_INVALID_PARAMETER));
    const EFI_STRING_ID title = TRY(AddPathText(paths[handle]));
    AppendIfrSubtitle(rows_, title);
    AppendIfrString(rows_,
                    FieldQuestion(FIELD_OF(HandleDescription).Offset, Msg::Description, Msg::Blank),
                    kHandleTextLength);
    AppendIfrCheckbox(rows_, FieldQuestion(FIELD_OF(HandleForceReconnect).Offset, Msg::Reconnect,
                                           Msg::Reconnect));
    AppendIfrString(
        rows_, FieldQuestion(FIELD_OF(HandleOptionalData).Offset, Msg::OptionalData, Msg::Blank),
        kHandleTextLength);
    return EndBmmPage(Section::HandleOption);
}

EFI_STATUS Page::UpdateOptionDescriptionPage(const FORM_SECTION& section, DpView file)
{
    AppendIfrSubtitle(rows_, texts_.Add(FileNameOfDevicePath(file)).ValueOr(StringId(Msg::Blank)));
    return driver_.Rewrite(section, rows_);
}

} // namespace maintenance
