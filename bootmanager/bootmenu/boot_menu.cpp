#include "bootmanager/bootmenu/boot_menu.h"

#include "base/dxe/console.h"
#include "base/hii/form_driver.h"
#include "base/hii/row_texts.h"
#include "bootmanager/bootmenu/page_form.h"
#include "bootmanager/options/automatic.h"
#include "bootmanager/options/option_order.h"
#include "bootmanager/screens/leaving.h"
#include "bootmanager/screens/legacy.h"

namespace boot_menu {
namespace {

using namespace boot;

constexpr EFI_GUID gVendorGuid = "1dddbe15-481d-4d2b-8277-b191eaf66525"_guid;

// The low four bits of a legacy device type choose its group.
constexpr size_t kLegacyGroups = 16;
constexpr Msg kLegacyGroupTitles[] = {
    Msg::LegacyBev,    Msg::LegacyFloppy, Msg::LegacyHardDrive, Msg::LegacyCdRom,
    Msg::LegacyPcmcia, Msg::LegacyUsb,    Msg::LegacyNetwork,   Msg::LegacyUnknown,
};

Msg LegacyGroupTitle(uint16_t type)
{
    return kLegacyGroupTitles[std::min(type % kLegacyGroups, std::size(kLegacyGroupTitles) - 1)];
}

Result<LOAD_OPTION_RECORD> ReadBootOption(uint16_t number)
{
    return LoadOptionFromGlobalVariable(LoadOptionVariableName(OptionKindBoot, number));
}

// Moves each legacy option up behind the last one of its group.
EFI_STATUS GroupLegacyBootOptionsByType()
{
    const OptionOrder order = TRY(ReadOptionOrder(OptionKindBoot));
    if (order.IsEmpty())
        return EFI_SUCCESS;

    uint16_t* groupEnds[kLegacyGroups] = {};
    for (uint16_t& number : order) {
        const Result<LOAD_OPTION_RECORD> option = ReadBootOption(number);
        const auto type = option ? setup::LegacyDeviceType(*option) : std::nullopt;
        if (!type)
            continue;
        uint16_t*& ownEnd = groupEnds[*type % kLegacyGroups];
        uint16_t* place = ownEnd ? ownEnd : &number;
        std::rotate(place, &number, &number + 1);
        for (uint16_t*& end : groupEnds) {
            if (end && end > place)
                end++;
        }
        ownEnd = place + 1;
    }
    return WriteOptionOrder(OptionKindBoot, order.Span());
}

class BootMenu final : public FormDriver {
public:
    BootMenu() : FormDriver(gFormSet) {}

private:
    EFI_STATUS OnQuestion(const FORM_EVENT& event) override;
    EFI_STATUS BuildBootManagerList();
    EFI_STATUS AppendOption(IFR_OPCODE_BUFFER& rows, const LOAD_OPTION_RECORD& option, size_t id);
    EFI_STATUS BootChosenOption(EFI_QUESTION_ID question) const;

    // By question, counted from 1. What is booted may return, and have changed the stored order.
    OptionOrder listed_;
    RowTexts texts_;
};

constinit PoolPtr<BootMenu> gMenu;

EFI_STATUS BootMenu::OnQuestion(const FORM_EVENT& event)
{
    switch (event.Action) {
    case EFI_BROWSER_ACTION_FORM_OPEN:
        // The form opens even so, and the rows that it shows boot nothing.
        if (event.Question == Question::Opened)
            (void)BuildBootManagerList();
        return EFI_SUCCESS;
    case EFI_BROWSER_ACTION_CHANGED:
        return BootChosenOption(event.Question);
    default:
        return EFI_UNSUPPORTED;
    }
}

EFI_STATUS BootMenu::BuildBootManagerList()
{
    RefreshAutoBootOptions();
    GroupLegacyBootOptionsByType();
    const LoadOptions options = TRY(ReadAllLoadOptions(OptionKindBoot));

    // The old rows lose their texts from here on, so they must boot nothing if this fails.
    listed_.Clear();
    texts_.Begin(HiiHandle());
    OptionOrder numbers;
    IFR_OPCODE_BUFFER rows;
    std::optional<uint16_t> openGroup;
    for (const LOAD_OPTION_RECORD& option : options) {
        TRY(Allocated(numbers.Append(static_cast<uint16_t>(option.OptionNumber))));
        if (option.Attributes & LOAD_OPTION_HIDDEN)
            continue;
        const std::optional<uint16_t> group = setup::LegacyDeviceType(option);
        if (openGroup && group != openGroup)
            AppendIfrEnd(rows);
        if (group && group != openGroup) {
            AppendIfrSubtitle(rows, StringId(LegacyGroupTitle(*group)), IFR_SCOPE::Open);
        }
        openGroup = group;
        TRY(AppendOption(rows, option, numbers.Size()));
    }
    if (openGroup)
        AppendIfrEnd(rows);
    TRY(Rewrite(Section::Options, rows));
    listed_ = std::move(numbers);
    return EFI_SUCCESS;
}

EFI_STATUS BootMenu::AppendOption(IFR_OPCODE_BUFFER& rows, const LOAD_OPTION_RECORD& option,
                                  size_t id)
{
    const WideString path = DpToText(option.FilePath.get(), false, true);
    const EFI_STRING_ID prompt = TRY(texts_.Add(option.Description));
    const EFI_STRING_ID help =
        TRY(texts_.Add(Concat(FetchHiiString(Msg::DevicePathLead).View(), path.View())));
    AppendIfrAction(rows, {id, prompt, help, EFI_IFR_FLAG_CALLBACK});
    return EFI_SUCCESS;
}

EFI_STATUS BootMenu::BootChosenOption(EFI_QUESTION_ID question) const
{
    TRY(Require(question >= 1 && question <= listed_.Size(), EFI_NOT_FOUND));
    LOAD_OPTION_RECORD option = TRY(ReadBootOption(listed_[question - 1]));
    setup::BootFromSetup(option);
    return EFI_SUCCESS;
}

} // namespace

EFI_STATUS BootManagerConstructor()
{
    gMenu = TRY(Allocated(PoolNew<BootMenu>()));
    return gMenu->Publish({.VendorGuid = gVendorGuid});
}

void BootManagerDestructor()
{
    gMenu.reset();
}

} // namespace boot_menu
