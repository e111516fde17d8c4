#include "bootmanager/maintenance/settings.h"

#include "base/dxe/pcd.h"
#include "base/dxe/variable.h"
#include "base/format.h"
#include "base/scope.h"
#include "bootmanager/options/option_order.h"
#include "bootmanager/screens/console_mode.h"

namespace maintenance {
namespace {

Bytes BytesIn(const BMM_FORM_DATA& data, FIELD field)
{
    return BytesOf(data).subspan(field.Offset, field.Size);
}

void CopyField(BMM_FORM_DATA& to, const BMM_FORM_DATA& from, FIELD field)
{
    CopyBytes(MutableBytesOf(to).subspan(field.Offset), BytesIn(from, field));
}

uint32_t BootNextAnswer(const OptionMenu& menu, std::optional<uint16_t> number)
{
    return number ? menu.IndexOf(*number).value_or(kNoBootNext) : kNoBootNext;
}

bool IsWellFormed(const BMM_FORM_DATA& data)
{
    for (const COM_SETTING& setting : kComSettings) {
        for (const uint8_t answer : data.Com[setting.Field]) {
            if (answer >= setting.Choices.size())
                return false;
        }
    }
    for (const FIELD text : {FIELD_OF(BootDescription), FIELD_OF(BootOptionalData),
                             FIELD_OF(DriverDescription), FIELD_OF(DriverOptionalData)}) {
        if (!ByteReader(BytesIn(data, text)).ReadText<char16_t>())
            return false;
    }
    return true;
}

// An order that lists other options than the menu was given before the menu last changed.
bool ListsTheSameOptions(std::span<const uint32_t, kMaxEntries> order,
                         std::span<const uint32_t, kMaxEntries> other)
{
    std::array<uint32_t, kMaxEntries> sorted[2];
    std::copy(order.begin(), order.end(), sorted[0].begin());
    std::copy(other.begin(), other.end(), sorted[1].begin());
    for (std::array<uint32_t, kMaxEntries>& elements : sorted)
        std::sort(elements.begin(), std::find(elements.begin(), elements.end(), 0u));
    return sorted[0] == sorted[1];
}

// The answers are reconciled, so a BootNext that differs was heard.
EFI_STATUS CommitBootNext(SETTINGS& settings, const BMM_FORM_DATA&)
{
    const std::optional<HEARD_CHOICE>& choice = settings.BootNextChoice;
    return choice ? WriteBootNext(choice->Number) : EFI_SUCCESS;
}

template <OPTION_LIST List>
EFI_STATUS CommitDeletions(SETTINGS& settings, const BMM_FORM_DATA& data)
{
    for (size_t place = 0; place < kMaxEntries; place++) {
        const std::optional<uint16_t> number = settings.Deletions[List][place];
        if (data.Delete[List][place] && number)
            TRY(settings.Options[List].Delete(*number));
    }
    return EFI_SUCCESS;
}

template <OPTION_LIST List>
EFI_STATUS CommitOrder(SETTINGS& settings, const BMM_FORM_DATA& data)
{
    return settings.Options[List].WriteOrder(data.Order[List]);
}

EFI_STATUS CommitTimeout(SETTINGS&, const BMM_FORM_DATA& data)
{
    return WriteVariable(u"Timeout", gGlobalVariableGuid, kNonVolatile, BytesOf(data.Timeout));
}

// The choice is kept for this run only, and the screen does not change.
EFI_STATUS ApplyConsoleOutMode(SETTINGS&, const BMM_FORM_DATA& data)
{
    return SizeOfTextMode(data.ConsoleOutMode).Status();
}

template <CONSOLE Console>
EFI_STATUS CommitConsole(SETTINGS& settings, const BMM_FORM_DATA& data)
{
    return settings.Consoles.WriteConsoleVariable(Console, data);
}

EFI_STATUS CommitTerminals(SETTINGS& settings, const BMM_FORM_DATA& data)
{
    for (const CONSOLE console : {kConsoleIn, kConsoleOut, kConsoleError})
        TRY(settings.Consoles.WriteConsoleVariable(console, data));
    settings.Consoles.AdoptLineSettings(data);
    CopyField(settings.Committed, data, FIELD_OF(Com));
    return EFI_SUCCESS;
}

EFI_STATUS AddUnlessBlank(const OptionMenu& menu, const NEW_OPTION& option)
{
    return option.Description.empty() && option.OptionalData.empty() ? EFI_SUCCESS
                                                                     : menu.Add(option);
}

// Only the page that describes a new option has a file to add.
EFI_STATUS AddBootOptionFromForm(SETTINGS& settings, const BMM_FORM_DATA& data)
{
    if (!settings.ChosenFile)
        return EFI_SUCCESS;
    CopyField(settings.Committed, data, FIELD_OF(BootOptionalData));
    return AddUnlessBlank(settings.Options[kBootList],
                          {settings.ChosenFile, data.BootDescription, data.BootOptionalData});
}

EFI_STATUS AddDriverOptionFromForm(SETTINGS& settings, const BMM_FORM_DATA& data)
{
    if (!settings.ChosenFile)
        return EFI_SUCCESS;
    CopyField(settings.Committed, data, FIELD_OF(DriverOptionalData));
    return AddUnlessBlank(settings.Options[kDriverList],
                          {settings.ChosenFile, data.DriverDescription, data.DriverOptionalData,
                           data.ForceReconnect != 0});
}

// A writer that serves several fields marks the later ones as committed, and so runs only once.
constexpr struct {
    FIELD Field;
    EFI_STATUS (*Write)(SETTINGS&, const BMM_FORM_DATA&);
} kCommitSteps[] = {
    {FIELD_OF(BootNext), CommitBootNext},
    {DeleteField(kBootList), CommitDeletions<kBootList>},
    {OrderField(kBootList), CommitOrder<kBootList>},
    {FIELD_OF(Timeout), CommitTimeout},
    {DeleteField(kDriverList), CommitDeletions<kDriverList>},
    {OrderField(kDriverList), CommitOrder<kDriverList>},
    {FIELD_OF(ConsoleOutMode), ApplyConsoleOutMode},
    {ComField(kBaudRate), CommitTerminals},
    {ComField(kDataBits), CommitTerminals},
    {ComField(kStopBits), CommitTerminals},
    {ComField(kParity), CommitTerminals},
    {ComField(kTerminalType), CommitTerminals},
    {ComField(kFlowControl), CommitTerminals},
    {ConsoleField(kConsoleIn), CommitConsole<kConsoleIn>},
    {ConsoleField(kConsoleOut), CommitConsole<kConsoleOut>},
    {ConsoleField(kConsoleError), CommitConsole<kConsoleError>},
    {FIELD_OF(BootDescription), AddBootOptionFromForm},
    {FIELD_OF(BootOptionalData), AddBootOptionFromForm},
    {FIELD_OF(DriverDescription), AddDriverOptionFromForm},
    {FIELD_OF(DriverOptionalData), AddDriverOptionFromForm},
};

// Each new option is described on a blank page.
void ForgetNewOptions(BMM_FORM_DATA& data)
{
    for (const MutableBytes text :
         {MutableBytesOf(data.BootDescription), MutableBytesOf(data.BootOptionalData),
          MutableBytesOf(data.DriverDescription), MutableBytesOf(data.DriverOptionalData)})
        ClearBytes(text.data(), text.size());
}

// Null when the configuration has no element that begins there.
const char16_t* FindConfigElementOfOffset(WideView configuration, size_t offset)
{
    char16_t element[std::size(u"&OFFSET=0000")];
    WideFormat(element, "&OFFSET=%04x", offset);
    if (const char16_t* found = WideFind(configuration.data(), element))
        return found;
    LowercaseConfigValues(element);
    return WideFind(configuration.data(), element);
}

} // namespace

EFI_STATUS SETTINGS::Read()
{
    ReadOptions();
    Consoles = TRY(CONSOLE_MENUS::Build());
    Consoles.Seed(Committed);
    Committed.Timeout = PcdRead16(kPcdBootTimeout);
    Committed.ConsoleOutMode = FindTextMode(setup::kSetupTextSize).value_or(0);
    Committed.ForceReconnect = true;
    return EFI_SUCCESS;
}

void SETTINGS::ReadOptions()
{
    for (const OPTION_LIST list : {kBootList, kDriverList}) {
        Options[list].Rebuild();
        Options[list].SeedOptionOrder(Committed.Order[list]);
    }
    ClearBytes(Committed.Delete, sizeof(Committed.Delete));
    const Result<uint16_t> next = boot::ReadBootNext();
    Committed.BootNext = next ? BootNextAnswer(Options[kBootList], *next) : kNoBootNext;
    BootNextChoice.reset();
    ForgetDeletions();
}

// A choice that is still to be written follows its option to its new place, unless it is gone.
static std::optional<HEARD_CHOICE> RehearBootNext(const OptionMenu& menu,
                                                  std::optional<HEARD_CHOICE> choice)
{
    if (!choice || !choice->Number)
        return choice;
    const std::optional<size_t> place = menu.IndexOf(*choice->Number);
    if (!place)
        return std::nullopt;
    return HEARD_CHOICE{static_cast<uint32_t>(*place), choice->Number};
}

void SETTINGS::ReadOptionsAfter(FunctionRef<void()> meanwhile, BMM_FORM_DATA& answers)
{
    Reconcile(answers);
    const std::optional<HEARD_CHOICE> choice =
        answers.BootNext != Committed.BootNext ? BootNextChoice : std::nullopt;
    meanwhile();
    ReadOptions();
    BootNextChoice = RehearBootNext(Options[kBootList], choice);
    answers.BootNext = BootNextChoice ? BootNextChoice->Answer : Committed.BootNext;
    CopyField(answers, Committed, FIELD_OF(Order));
    CopyField(answers, Committed, FIELD_OF(Delete));
}

EFI_STATUS SETTINGS::HearBootNext(uint32_t answer)
{
    const std::optional<uint16_t> number = Options[kBootList].NumberAt(answer);
    TRY(Require(number || answer == kNoBootNext, EFI_INVALID_PARAMETER));
    BootNextChoice = HEARD_CHOICE{answer, number};
    return EFI_SUCCESS;
}

void SETTINGS::HearDeletion(OPTION_LIST list, size_t place, bool ticked)
{
    if (place < kMaxEntries)
        Deletions[list][place] = ticked ? Options[list].NumberAt(place) : std::nullopt;
}

void SETTINGS::ForgetDeletions()
{
    for (auto& places : Deletions)
        std::fill(std::begin(places), std::end(places), std::nullopt);
}

void SETTINGS::Reconcile(BMM_FORM_DATA& answers) const
{
    if (!BootNextChoice || answers.BootNext != BootNextChoice->Answer)
        answers.BootNext = Committed.BootNext;
    for (const OPTION_LIST list : {kBootList, kDriverList}) {
        for (size_t place = 0; place < kMaxEntries; place++)
            answers.Delete[list][place] = answers.Delete[list][place] && Deletions[list][place];
        if (!ListsTheSameOptions(answers.Order[list], Committed.Order[list]))
            CopyField(answers, Committed, OrderField(list));
    }
}

EFI_STATUS SETTINGS::Commit(BMM_FORM_DATA& data, const CONFIG_ROUTE& route)
{
    TRY(Require(IsWellFormed(data), EFI_INVALID_PARAMETER));
    Reconcile(data);
    std::optional<HEARD_CHOICE> unwritten = BootNextChoice;
    const Deferred startAfresh([&] {
        ReadOptions();
        ForgetNewOptions(Committed);
        BootNextChoice = RehearBootNext(Options[kBootList], unwritten);
    });

    for (const auto& [field, write] : kCommitSteps) {
        if (BytesEqual(BytesIn(data, field), BytesIn(Committed, field)))
            continue;
        if (const EFI_STATUS status = write(*this, data); IsError(status)) {
            route.Progress = FindConfigElementOfOffset(route.Configuration, field.Offset);
            return status == EFI_OUT_OF_RESOURCES ? status : EFI_NOT_FOUND;
        }
        if (field.Offset == FIELD_OF(BootNext).Offset)
            unwritten.reset();
        CopyField(Committed, data, field);
    }
    return EFI_SUCCESS;
}

} // namespace maintenance
