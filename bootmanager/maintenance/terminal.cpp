#include "bootmanager/maintenance/terminal.h"

#include "base/sort.h"
#include "uefi/protocol/serial_io.h"

namespace maintenance {
namespace {

constexpr uint32_t kSerialPortHid = PnpId(kPnpSerialPort);

constexpr COM_CHOICE kBaudRates[] = {
    {Msg::Baud115200, 115200}, {Msg::Baud57600, 57600}, {Msg::Baud38400, 38400},
    {Msg::Baud19200, 19200},   {Msg::Baud9600, 9600},   {Msg::Baud7200, 7200},
    {Msg::Baud4800, 4800},     {Msg::Baud3600, 3600},   {Msg::Baud2400, 2400},
    {Msg::Baud2000, 2000},     {Msg::Baud1800, 1800},   {Msg::Baud1200, 1200},
    {Msg::Baud600, 600},       {Msg::Baud300, 300},     {Msg::Baud150, 150},
    {Msg::Baud134, 134},       {Msg::Baud110, 110},     {Msg::Baud75, 75},
    {Msg::Baud50, 50},
};
constexpr COM_CHOICE kDataBitCounts[] = {
    {Msg::DataBits5, 5}, {Msg::DataBits6, 6}, {Msg::DataBits7, 7}, {Msg::DataBits8, 8}};
constexpr uint8_t kEightDataBits = 3;
constexpr COM_CHOICE kParities[] = {
    {Msg::ParityNone, NoParity},   {Msg::ParityEven, EvenParity},   {Msg::ParityOdd, OddParity},
    {Msg::ParityMark, MarkParity}, {Msg::ParitySpace, SpaceParity},
};
constexpr COM_CHOICE kStopBitCounts[] = {{Msg::StopOne, OneStopBit},
                                         {Msg::StopOneAndAHalf, OneFiveStopBits},
                                         {Msg::StopTwo, TwoStopBits}};
constexpr COM_CHOICE kFlowControls[] = {{Msg::FlowNone}, {Msg::FlowHardware}};

constexpr COM_CHOICE kTerminalTypes[] = {
    {Msg::PcAnsi}, {Msg::Vt100},   {Msg::Vt100Plus}, {Msg::VtUtf8}, {Msg::TtyTerm},
    {Msg::Linux},  {Msg::XtermR6}, {Msg::Vt400},     {Msg::Sco},
};

// The vendor nodes of the terminal types that the serial I/O header does not name.
constexpr EFI_GUID gTtyTermGuid = "7d916d80-5bb1-458c-a48f-e25fdd51ef94"_guid;
constexpr EFI_GUID gLinuxTermGuid = "e4364a7f-f825-430e-9d3a-9c9be6817ca5"_guid;
constexpr EFI_GUID gXtermR6Guid = "fbfca56b-bb36-4b78-aaab-be1b97ec7ccb"_guid;
constexpr EFI_GUID gVt400Guid = "8e46dddd-3d49-4a9d-b875-3c086f6aa2bd"_guid;
constexpr EFI_GUID gScoTermGuid = "fc7dd6e0-813c-434d-b4da-3bd649e9e15a"_guid;

constexpr EFI_GUID kTerminalTypeGuids[std::size(kTerminalTypes)] = {
    gPcAnsiGuid,    gVt100Guid,   gVt100PlusGuid, gVtUtf8Guid,  gTtyTermGuid,
    gLinuxTermGuid, gXtermR6Guid, gVt400Guid,     gScoTermGuid,
};

// Nothing unless the first UART node follows that of a 16550.
std::optional<uint32_t> SerialUidOf(DpView path)
{
    const ACPI_HID_DEVICE_PATH* previous = nullptr;
    for (DpView node : DpNodes(path)) {
        if (DpNodeAs<UART_DEVICE_PATH>(node)) {
            if (previous && previous->HID == kSerialPortHid)
                return uint32_t{previous->UID};
            break;
        }
        previous = DpNodeAs<ACPI_HID_DEVICE_PATH>(node);
    }
    return std::nullopt;
}

std::optional<uint8_t> TerminalTypeOfPath(DpView path)
{
    const MESSAGING_VENDOR_DEVICE_PATH* last = nullptr;
    for (DpView node : DpNodes(path))
        last = DpNodeAs<MESSAGING_VENDOR_DEVICE_PATH>(node);
    for (size_t type = 0; last && type < std::size(kTerminalTypeGuids); type++) {
        if (last->Guid == kTerminalTypeGuids[type])
            return type;
    }
    return std::nullopt;
}

// For a path that has a SerialUidOf.
UART_DEVICE_PATH& UartOf(const DpOwner& path)
{
    return const_cast<UART_DEVICE_PATH&>(*DpFindNode<UART_DEVICE_PATH>(path.get()));
}

void SetLine(UART_DEVICE_PATH& uart, const auto& line)
{
    uart.BaudRate = line.BaudRate;
    uart.DataBits = line.DataBits;
    uart.Parity = line.Parity;
    uart.StopBits = line.StopBits;
}

// A value that is not among the choices is shown as the first.
uint8_t AnswerFor(std::span<const COM_CHOICE> choices, uint64_t value)
{
    for (size_t index = 0; index < choices.size(); index++) {
        if (choices[index].Value == value)
            return index;
    }
    return 0;
}

// Such a value stays until the user picks another.
uint64_t ValueAfter(std::span<const COM_CHOICE> choices, uint8_t answer, uint64_t value)
{
    return answer == AnswerFor(choices, value) ? value : choices[answer].Value;
}

void ApplyAnswers(UART_DEVICE_PATH& uart, const ComAnswers& answers)
{
    uart.BaudRate = ValueAfter(kBaudRates, answers[kBaudRate], uart.BaudRate);
    uart.DataBits = ValueAfter(kDataBitCounts, answers[kDataBits], uart.DataBits);
    uart.StopBits = ValueAfter(kStopBitCounts, answers[kStopBits], uart.StopBits);
    uart.Parity = ValueAfter(kParities, answers[kParity], uart.Parity);
}

} // namespace

constinit const std::array<COM_SETTING, kComFields> kComSettings = {{
    {kBaudRate, Msg::BaudRate, kBaudRates},
    {kDataBits, Msg::DataBits, kDataBitCounts, kEightDataBits},
    {kParity, Msg::Parity, kParities},
    {kStopBits, Msg::StopBits, kStopBitCounts},
    {kTerminalType, Msg::TerminalType, kTerminalTypes},
    {kFlowControl, Msg::FlowControl, kFlowControls},
}};

bool IsTerminalPath(DpView path)
{
    return SerialUidOf(path) && TerminalTypeOfPath(path);
}

void TERMINAL::LearnFrom(DpView instance, CONSOLE console)
{
    if (SerialUidOf(instance) != Uid)
        return;
    SetLine(UartOf(Port), *DpFindNode<UART_DEVICE_PATH>(instance));
    const std::optional<uint8_t> type = TerminalTypeOfPath(instance);
    if (type && DpStartsWith(instance, DpNodeBytes(Port.get()))) {
        InUse[console] = true;
        Type = std::max(Type, *type);
    }
}

ComAnswers TERMINAL::Answers() const
{
    const UART_DEVICE_PATH& uart = UartOf(Port);
    ComAnswers answers = {};
    answers[kBaudRate] = AnswerFor(kBaudRates, uart.BaudRate);
    answers[kDataBits] = AnswerFor(kDataBitCounts, uart.DataBits);
    answers[kStopBits] = AnswerFor(kStopBitCounts, uart.StopBits);
    answers[kParity] = AnswerFor(kParities, uart.Parity);
    answers[kTerminalType] = Type;
    return answers;
}

DpOwner TERMINAL::PathWith(const ComAnswers& answers) const
{
    const MESSAGING_VENDOR_DEVICE_PATH type = {DpHeaderOf<MESSAGING_VENDOR_DEVICE_PATH>(),
                                               kTerminalTypeGuids[answers[kTerminalType]]};
    DpOwner path = DpAppendNode(Port.get(), &type.Header);
    if (path)
        ApplyAnswers(UartOf(path), answers);
    return path;
}

void TERMINAL::Adopt(const ComAnswers& answers)
{
    ApplyAnswers(UartOf(Port), answers);
}

Result<Array<TERMINAL>> BuildTerminalMenu()
{
    Array<TERMINAL> terminals;
    for (EFI_HANDLE handle : HandlesWith(gSerialIoProtocolGuid)) {
        const std::optional<uint32_t> uid = SerialUidOf(DpOfHandle(handle));
        if (!uid)
            continue;
        DpOwner port = TRY(Allocated(DpClone(DpOfHandle(handle))));
        SetLine(UartOf(port), *ProtocolOn<EFI_SERIAL_IO_PROTOCOL>(handle)->Mode);
        TRY(Allocated(terminals.Append({*uid, std::move(port)})));
    }
    SortElements(terminals,
                 [](const TERMINAL& a, const TERMINAL& b) { return int64_t{a.Uid} - b.Uid; });
    return terminals;
}

} // namespace maintenance
