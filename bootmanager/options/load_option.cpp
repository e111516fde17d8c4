#include "bootmanager/options/load_option.h"

#include "base/byte_reader.h"
#include "base/dxe/variable.h"
#include "base/format.h"
#include "base/parse.h"

namespace boot {
namespace {

constexpr const char16_t* kNamePrefixes[] = {u"Driver", u"SysPrep", u"Boot", u"PlatformRecovery"};
constexpr size_t kNumberDigits = 4;

bool IsUpperHexDigit(char16_t character)
{
    return CharIsHexDigit(character) && CharToUpper(character) == character;
}

Result<PoolArray<uint8_t>> Serialize(const LOAD_OPTION_RECORD& option)
{
    const Bytes description = option.Description.TerminatedBytes();
    const Bytes path = DpBytes(option.FilePath.get());
    TRY(Require(!path.empty() && path.size() <= UINT16_MAX, EFI_INVALID_PARAMETER));
    TRY(Allocated(static_cast<bool>(option.Description)));

    const EFI_LOAD_OPTION header = {option.Attributes, static_cast<uint16_t>(path.size())};
    auto contents = TRY(Allocated(PoolArray<uint8_t>::Allocate(
        sizeof(header) + description.size() + path.size() + option.OptionalData.Size())));
    ByteWriter(contents).Write(header).Write(description).Write(path).Write(option.OptionalData);
    return contents;
}

} // namespace

Result<LOAD_OPTION_RECORD> InitLoadOptionRecord(const LOAD_OPTION_VIEW& parts)
{
    TRY(Require(DpIsValid(parts.FilePath) && parts.OptionKind <= OptionKindPlatformRecovery,
                EFI_INVALID_PARAMETER));
    LOAD_OPTION_RECORD option = {parts.OptionNumber, parts.OptionKind, parts.Attributes};
    option.Description = TRY(Allocated(WideString(parts.Description)));
    option.FilePath = TRY(Allocated(DpClone(parts.FilePath)));
    if (!parts.OptionalData.empty())
        option.OptionalData = TRY(Allocated(PoolArray<uint8_t>::CopyOf(parts.OptionalData)));
    return option;
}

bool LoadOptionsMatch(const LOAD_OPTION_RECORD& a, const LOAD_OPTION_RECORD& b)
{
    return a.OptionKind == b.OptionKind && a.Attributes == b.Attributes &&
           a.Description == b.Description.View() && DpEqual(a.FilePath.get(), b.FilePath.get()) &&
           BytesEqual(a.OptionalData, b.OptionalData);
}

const LOAD_OPTION_RECORD* FindMatchingLoadOption(const LOAD_OPTION_RECORD& key,
                                                 const LoadOptions& options)
{
    for (const LOAD_OPTION_RECORD& option : options) {
        if (LoadOptionsMatch(key, option))
            return &option;
    }
    return nullptr;
}

std::optional<LOAD_OPTION_NAME> ParseLoadOptionName(WideView name)
{
    if (name.size() <= kNumberDigits)
        return std::nullopt;
    const WideView digits = name.substr(name.size() - kNumberDigits);
    name.remove_suffix(kNumberDigits);
    const auto* prefix = std::find(std::begin(kNamePrefixes), std::end(kNamePrefixes), name);
    if (prefix == std::end(kNamePrefixes) ||
        !std::all_of(digits.begin(), digits.end(), IsUpperHexDigit))
        return std::nullopt;
    return LOAD_OPTION_NAME{static_cast<LOAD_OPTION_KIND>(prefix - kNamePrefixes),
                            static_cast<uint16_t>(WideHexValue64(digits))};
}

LoadOptionVariableName::LoadOptionVariableName(LOAD_OPTION_KIND kind, size_t number)
{
    WideFormat(text_, u"%s%04x", kNamePrefixes[kind], number);
}

std::optional<LOAD_OPTION_VIEW> SplitLoadOptionVariable(Bytes contents)
{
    ByteReader reader(contents);
    const auto header = reader.Read<EFI_LOAD_OPTION>();
    const auto description = header ? reader.ReadText<char16_t>() : std::nullopt;
    const auto paths = description ? reader.ReadBytes(header->FilePathListLength) : std::nullopt;
    const DpView path = paths ? DpFromBytes(*paths) : nullptr;
    if (!paths || (!path && !paths->empty()))
        return std::nullopt;
    return LOAD_OPTION_VIEW{.Attributes = header->Attributes,
                            .Description = *description,
                            .FilePath = path,
                            .OptionalData = reader.Rest()};
}

std::optional<LOAD_OPTION_VIEW> CheckLoadOptionVariable(Bytes contents)
{
    const std::optional<LOAD_OPTION_VIEW> parts = SplitLoadOptionVariable(contents);
    return parts && parts->FilePath ? parts : std::nullopt;
}

Result<LOAD_OPTION_RECORD> LoadOptionFromGlobalVariable(const char16_t* name)
{
    const LOAD_OPTION_NAME parsed =
        TRY(Require(ParseLoadOptionName(ViewOf(name)), EFI_INVALID_PARAMETER));
    const PoolArray<uint8_t> contents = TRY(ReadGlobalVariableAlloc(name));
    LOAD_OPTION_VIEW parts = TRY(Require(CheckLoadOptionVariable(contents), EFI_INVALID_PARAMETER));
    parts.OptionKind = parsed.Kind;
    parts.OptionNumber = parsed.Number;
    return InitLoadOptionRecord(parts);
}

EFI_STATUS WriteLoadOptionVariable(const LOAD_OPTION_RECORD& option)
{
    return WriteLoadOptionVariable(option, option.OptionNumber);
}

EFI_STATUS WriteLoadOptionVariable(const LOAD_OPTION_RECORD& option, size_t number)
{
    TRY(Require(number < kUnassignedNumber && option.OptionKind <= OptionKindPlatformRecovery,
                EFI_INVALID_PARAMETER));
    const PoolArray<uint8_t> contents = TRY(Serialize(option));
    const LoadOptionVariableName name(option.OptionKind, number);
    if (option.OptionKind != OptionKindPlatformRecovery)
        return WriteVariable(name, gGlobalVariableGuid, kNonVolatile, contents);

    RegisterVariableLockRule(
        LocateProtocolOrNull<VARIABLE_RULES_PROTOCOL>(),
        {.Namespace = gGlobalVariableGuid, .Name = name, .LockType = VARIABLE_LOCK_TYPE::Now});
    return WriteVariable(name, gGlobalVariableGuid, kVolatile, contents);
}

} // namespace boot
