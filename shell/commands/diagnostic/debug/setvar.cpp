// setvar: shows, sets or deletes one UEFI variable.
#include <bit>

#include "base/dxe/device_path.h"
#include "base/dxe/variable.h"
#include "base/parse.h"
#include "shell/commands/diagnostic/debug/commands.h"

namespace shell::debug1 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {{u"-guid", OptionKindValue}, {u"-bs"}, {u"-rt"}, {u"-nv"}};

bool IsHex(WideView text)
{
    return std::all_of(text.begin(), text.end(), CharIsHexDigit);
}

bool IsHexBytes(WideView text)
{
    return IsHex(text) && text.size() % 2 == 0;
}

// The digits decide the width: 1, 2, 4 or 8 bytes.
EFI_STATUS AppendNumber(Array<uint8_t>& data, WideView digits)
{
    TRY(Require(IsHex(digits) && !digits.empty() && digits.size() <= 2 * sizeof(uint64_t),
                EFI_INVALID_PARAMETER));
    const uint64_t number = WideHexValue64(digits);
    const size_t size = std::bit_ceil(DivideRoundingUp(digits.size(), 2));
    return Allocated(data.AppendAll(BytesOf(number).first(size)));
}

EFI_STATUS AppendHexBytes(Array<uint8_t>& data, WideView digits)
{
    TRY(Require(IsHexBytes(digits), EFI_INVALID_PARAMETER));
    const size_t start = data.Size();
    TRY(Allocated(data.Resize(start + digits.size() / 2)));
    return digits.empty() ? EFI_SUCCESS : WideHexToByteArray(digits, data.Span().subspan(start));
}

EFI_STATUS AppendAscii(Array<uint8_t>& data, WideView text)
{
    const NarrowString ascii = Narrow(text);
    return Allocated(ascii && data.AppendAll(BytesOf(ascii.View())));
}

EFI_STATUS AppendDevicePath(const Call& call, Array<uint8_t>& data, const char16_t* text)
{
    const DpOwner path = TextToDp(text);
    if (!path)
        return call.Refuse(Msg::BadDevicePath);
    return Allocated(data.AppendAll(DpBytes(path.get())));
}

EFI_STATUS ParseDataItem(const Call& call, const char16_t* text, Array<uint8_t>& data)
{
    const WideView item = text;
    if (item.starts_with(u"0x") || item.starts_with(u"0X"))
        return AppendNumber(data, item.substr(2));
    if (item.starts_with(u"--"))
        return AppendDevicePath(call, data, text + 2);
    switch (text[0]) {
    case u'H':
        return AppendHexBytes(data, item.substr(1));
    case u'S':
        return AppendAscii(data, item.substr(1));
    case u'L':
        return Allocated(data.AppendAll(BytesOf(item.substr(1))));
    case u'P':
        return AppendDevicePath(call, data, text + 1);
    default:
        return IsHexBytes(item) ? AppendHexBytes(data, item) : AppendAscii(data, item);
    }
}

Result<Array<uint8_t>> GatherVariableData(const Call& call)
{
    Array<uint8_t> data;
    for (const char16_t* argument : call.Operands().subspan(1)) {
        if (argument[0] != u'=')
            return call.InvalidArgument(argument);
        const EFI_STATUS status = ParseDataItem(call, argument + 1, data);
        if (status == EFI_INVALID_PARAMETER)
            return call.InvalidArgument(argument + 1);
        TRY(status);
    }
    return data;
}

uint32_t AttributesOfFlags(const Call& call)
{
    return (call.FlagPresent(u"-nv") ? EFI_VARIABLE_NON_VOLATILE : 0) |
           (call.FlagPresent(u"-bs") ? kVolatileBootOnly : 0) |
           (call.FlagPresent(u"-rt") ? kVolatile : 0);
}

EFI_STATUS ShowVariable(const char16_t* name, const EFI_GUID& vendor, Bytes data)
{
    PrintData(Msg::VariableSize, vendor, name, data.size());
    for (const uint8_t byte : data)
        Print(u"%02x ", byte);
    return Print(u"\r\n");
}

EFI_STATUS Setvar(const Call& call)
{
    if (const char16_t* flag = call.FindRepeatedFlag())
        return call.Refuse(Msg::DuplicateFlag, flag);
    TRY(call.ExpectOperands(1, kAnyNumber));
    const char16_t* name = call.Operand(0);
    const EFI_GUID vendor = TRY(ChosenVendor(call));

    uint32_t attributes = 0;
    const auto old = ReadVariableAlloc(name, vendor, &attributes);
    if (old.Status() == EFI_OUT_OF_RESOURCES)
        return call.OutOfMemory();
    if (!call.Operand(1)) {
        return old ? ShowVariable(name, vendor, *old)
                   : call.Fail(EFI_ACCESS_DENIED, Msg::CannotGetVariable, vendor, name);
    }

    if (!old)
        attributes = AttributesOfFlags(call);
    const auto data = GatherVariableData(call);
    if (!data || IsError(WriteVariable(name, vendor, attributes, data->Span())))
        return call.Fail(EFI_ACCESS_DENIED, Msg::CannotSetVariable, vendor, name);
    return EFI_SUCCESS;
}

} // namespace

const COMMAND kSetvar = {
    .Name = u"setvar",
    .Help = Msg::SetvarHelp,
    .Options = kOptions,
    .Run = Setvar,
};

} // namespace shell::debug1
