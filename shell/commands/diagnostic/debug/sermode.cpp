// sermode: shows and changes the line settings of serial ports.
#include "base/dxe/protocol.h"
#include "shell/commands/diagnostic/debug/commands.h"
#include "shell/support/handle_numbers.h"
#include "shell/support/number_text.h"
#include "uefi/protocol/serial_io.h"

namespace shell::debug1 {
namespace {

constexpr size_t kOperandsToSet = 5;

// By the values of EFI_PARITY_TYPE and EFI_STOP_BITS_TYPE.
constexpr WideView kParityLetters = u"DNEOMS";
constexpr const char16_t* kStopBitsShown[] = {u"Default", u"1", u"1.5", u"2"};
constexpr uint64_t kStopBitsTyped[] = {0, 1, 15, 2};

constexpr uint64_t kDataBits[] = {4, 7, 8};

struct LINE_SETTINGS {
    uint64_t BaudRate;
    EFI_PARITY_TYPE Parity;
    uint8_t DataBits;
    EFI_STOP_BITS_TYPE StopBits;
};

void ShowPort(EFI_HANDLE handle, const SERIAL_IO_MODE& mode)
{
    Print(Msg::SerialPortRow, HandleToNumber(handle), AddressOf(handle), mode.BaudRate,
          mode.Parity < kParityLetters.size() ? kParityLetters[mode.Parity] : u'U', mode.DataBits,
          mode.StopBits < std::size(kStopBitsShown) ? kStopBitsShown[mode.StopBits] : u"Unknown");
}

EFI_STATUS ShowSerialPorts(const Call& call)
{
    const auto handles = LocateHandles(gSerialIoProtocolGuid);
    if (!handles)
        return call.Refuse(Msg::NoSerialPorts);

    const char16_t* only = call.Operand(0);
    bool shown = false;
    for (EFI_HANDLE handle : *handles) {
        if (only && handle != TextToHandle(only))
            continue;
        const auto* port = ProtocolOn<EFI_SERIAL_IO_PROTOCOL>(handle);
        if (!port)
            return call.Fail(EFI_NOT_FOUND, Msg::NoSerialPorts);
        ShowPort(handle, *port->Mode);
        shown = true;
    }
    return shown ? EFI_SUCCESS : call.Fail(EFI_NOT_FOUND, Msg::NoSuchSerialPort);
}

// The place of the typed number among the choices.
Result<size_t> Choose(const Call& call, const char16_t* text, std::span<const uint64_t> choices)
{
    const auto choice = std::find(choices.begin(), choices.end(), NumberFromText(text));
    if (choice == choices.end())
        return call.InvalidArgument(text);
    return static_cast<size_t>(choice - choices.begin());
}

Result<LINE_SETTINGS> ParseSettings(const Call& call)
{
    const WideView letter = call.Operand(2);
    const size_t parity =
        letter.size() == 1 ? kParityLetters.find(CharToUpper(letter[0])) : WideView::npos;
    if (parity == WideView::npos)
        return call.InvalidArgument(letter);
    const size_t dataBits = TRY(Choose(call, call.Operand(3), kDataBits));
    const size_t stopBits = TRY(Choose(call, call.Operand(4), kStopBitsTyped));
    return LINE_SETTINGS{
        .BaudRate = NumberFromText(call.Operand(1)),
        .Parity = static_cast<EFI_PARITY_TYPE>(parity),
        .DataBits = static_cast<uint8_t>(kDataBits[dataBits]),
        .StopBits = static_cast<EFI_STOP_BITS_TYPE>(stopBits),
    };
}

EFI_STATUS ConfigurePort(const Call& call, const LINE_SETTINGS& line)
{
    if (!LocateHandles(gSerialIoProtocolGuid))
        return call.Refuse(Msg::NoSerialPorts);
    const uint64_t number = ConvertNumberText(call.Operand(0), {.Hex = true}).ValueOr(0);
    auto* port = ProtocolOn<EFI_SERIAL_IO_PROTOCOL>(NumberToHandle(number));
    if (!port)
        return call.Refuse(Msg::NotSerialHandle, number);

    const EFI_STATUS status =
        port->SetAttributes(port, line.BaudRate, port->Mode->ReceiveFifoDepth, port->Mode->Timeout,
                            line.Parity, line.DataBits, line.StopBits);
    if (status == EFI_INVALID_PARAMETER)
        return call.Fail(EFI_UNSUPPORTED, Msg::SerialModeUnsupported, number);
    if (status == EFI_DEVICE_ERROR)
        return call.Fail(EFI_ACCESS_DENIED, Msg::SerialPortFaulty, number);
    if (IsError(status))
        return call.Fail(EFI_ACCESS_DENIED, Msg::SerialModeNotSet, number);
    Print(Msg::SerialModeSet, number);
    return EFI_SUCCESS;
}

EFI_STATUS Sermode(const Call& call)
{
    if (call.Operands().size() <= 1)
        return ShowSerialPorts(call);
    TRY(call.ExpectOperands(kOperandsToSet, kOperandsToSet));
    const LINE_SETTINGS line = TRY(ParseSettings(call));
    return ConfigurePort(call, line);
}

} // namespace

const COMMAND kSermode = {.Name = u"sermode", .Help = Msg::SermodeHelp, .Run = Sermode};

} // namespace shell::debug1
