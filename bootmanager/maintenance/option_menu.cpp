#include "bootmanager/maintenance/option_menu.h"

#include "base/dxe/variable.h"
#include "bootmanager/options/option_order.h"
#include "bootmanager/screens/legacy.h"

namespace maintenance {

using namespace boot;

static EFI_STATUS UnlessAlreadyGone(EFI_STATUS deletion)
{
    return deletion == EFI_NOT_FOUND ? EFI_SUCCESS : deletion;
}

EFI_STATUS WriteBootNext(std::optional<uint16_t> number)
{
    if (!number)
        return UnlessAlreadyGone(DeleteVariable(u"BootNext", gGlobalVariableGuid));
    return WriteVariable(u"BootNext", gGlobalVariableGuid, kNonVolatile, BytesOf(*number));
}

EFI_STATUS OptionMenu::Rebuild()
{
    entries_.Clear();
    entries_ = TRY(ReadAllLoadOptions(kind_));
    if (kind_ == OptionKindBoot) {
        entries_.RemoveIf([](const LOAD_OPTION_RECORD& option) {
            return !option.IsActive() || (option.Attributes & LOAD_OPTION_HIDDEN);
        });
    }
    return EFI_SUCCESS;
}

std::optional<uint16_t> OptionMenu::NumberAt(size_t index) const
{
    if (index >= entries_.Size())
        return std::nullopt;
    return static_cast<uint16_t>(entries_[index].OptionNumber);
}

std::optional<size_t> OptionMenu::IndexOf(size_t number) const
{
    for (size_t index = 0; index < entries_.Size(); index++) {
        if (entries_[index].OptionNumber == number)
            return index;
    }
    return std::nullopt;
}

void OptionMenu::SeedOptionOrder(std::span<uint32_t> order) const
{
    std::fill(order.begin(), order.end(), 0);
    auto place = order.begin();
    std::optional<uint16_t> lastLegacyType;
    for (const LOAD_OPTION_RECORD& option : entries_) {
        const auto type = kind_ == OptionKindBoot ? setup::LegacyDeviceType(option) : std::nullopt;
        if (type && std::exchange(lastLegacyType, type) == type)
            continue;
        if (place != order.end())
            *place++ = option.OptionNumber + 1;
    }
}

EFI_STATUS OptionMenu::WriteOrder(std::span<const uint32_t> order) const
{
    const OptionOrder stored = TRY(ReadOptionOrder(kind_));
    TRY(Allocated(!stored.IsEmpty()));
    uint16_t* place = stored.begin();
    for (const uint32_t element : order) {
        if (element == 0)
            break;
        uint16_t* found = std::find(place, stored.end(), element - 1);
        if (found != stored.end())
            std::rotate(place++, found, found + 1);
    }
    return WriteOptionOrder(kind_, stored.Span());
}

EFI_STATUS OptionMenu::Delete(uint16_t number) const
{
    TRY(UnlessAlreadyGone(RemoveLoadOption(number, kind_)));
    const Result<uint16_t> next = ReadBootNext();
    if (kind_ == OptionKindBoot && next && *next == number)
        TRY(WriteBootNext(std::nullopt));
    return EFI_SUCCESS;
}

// Unlike an automatic option, the user's does not take the place of an unlisted variable.
Result<uint16_t> OptionMenu::FreeOptionNumber() const
{
    const OptionOrder order = TRY(ReadOptionOrder(kind_));
    for (size_t number = 0; number < kUnassignedNumber; number++) {
        if (std::find(order.begin(), order.end(), number) != order.end())
            continue;
        const EFI_STATUS status =
            ReadGlobalVariableAlloc(LoadOptionVariableName(kind_, number)).Status();
        if (status == EFI_NOT_FOUND)
            return static_cast<uint16_t>(number);
        TRY(status);
    }
    return EFI_OUT_OF_RESOURCES;
}

EFI_STATUS OptionMenu::Add(const NEW_OPTION& option) const
{
    const uint16_t number = TRY(FreeOptionNumber());
    const LoadOptionVariableName name(kind_, number);
    const WideView data = option.OptionalData;
    LOAD_OPTION_RECORD record = TRY(InitLoadOptionRecord({
        .OptionNumber = number,
        .OptionKind = kind_,
        .Attributes =
            LOAD_OPTION_ACTIVE | (option.ForceReconnect ? LOAD_OPTION_FORCE_RECONNECT : 0),
        .Description = option.Description.empty() ? WideView(name) : option.Description,
        .FilePath = option.FilePath,
        .OptionalData = data.empty() ? Bytes() : BytesAt(data.data(), WideSize(data.data())),
    }));
    return AddLoadOptionToOrder(record);
}

} // namespace maintenance
