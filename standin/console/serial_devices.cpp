#include "standin/console/serial_devices.h"

#include "base/device_path.h"
#include "base/driver/driver_model.h"
#include "base/dxe/variable.h"
#include "standin/console/single_child_driver.h"
#include "standin/console/uart.h"

namespace standin::console {

constinit Keyboard gKeyboard;
constinit Screen gScreen;

namespace {

constexpr EFI_GUID gSerialPortGuid = "c41e8a36-7b05-4d9f-8e52-a61d3f70b9c4"_guid;

struct [[gnu::packed]] PORT_NODES {
    ACPI_HID_DEVICE_PATH Bus = {DpHeaderOf<ACPI_HID_DEVICE_PATH>(), PnpId(kPnpIsaBus), 0};
    ACPI_HID_DEVICE_PATH Port = {DpHeaderOf<ACPI_HID_DEVICE_PATH>(), PnpId(kPnpSerialPort), 0};
};

constexpr struct [[gnu::packed]] {
    PORT_NODES Port;
    EFI_DEVICE_PATH_PROTOCOL End = kEndOfPath;
} kPortPath;

constinit struct [[gnu::packed]] {
    PORT_NODES Port;
    UART_DEVICE_PATH Uart = {};
    EFI_DEVICE_PATH_PROTOCOL End = kEndOfPath;
} gLinePath;

constinit struct [[gnu::packed]] {
    PORT_NODES Port;
    UART_DEVICE_PATH Uart = {};
    MESSAGING_VENDOR_DEVICE_PATH Type = {DpHeaderOf<MESSAGING_VENDOR_DEVICE_PATH>(), gVtUtf8Guid};
    EFI_DEVICE_PATH_PROTOCOL End = kEndOfPath;
} gTerminalPath;

void DescribeLine()
{
    const SERIAL_IO_MODE& mode = *gUart.Mode;
    gLinePath.Uart = gTerminalPath.Uart = {
        .Header = DpHeaderOf<UART_DEVICE_PATH>(),
        .BaudRate = mode.BaudRate,
        .DataBits = static_cast<uint8_t>(mode.DataBits),
        .Parity = static_cast<uint8_t>(mode.Parity),
        .StopBits = static_cast<uint8_t>(mode.StopBits),
    };
}

// The devices that can be consoles are listed anew at each start. The user's choice among them is
// kept, and is the terminal until there is a well-formed one. The terminal works even if none of
// this is stored.
void PublishTerminal()
{
    for (const char16_t* name : {u"ConInDev", u"ConOutDev", u"ErrOutDev"})
        WriteVariable(name, gGlobalVariableGuid, kVolatile, BytesOf(gTerminalPath));
    for (const char16_t* name : {u"ConIn", u"ConOut", u"ErrOut"}) {
        const auto stored = ReadGlobalVariableAlloc(name);
        if (stored ? !DpFromBytes(*stored) : stored.Status() == EFI_NOT_FOUND)
            WriteVariable(name, gGlobalVariableGuid, kNonVolatile, BytesOf(gTerminalPath));
    }
}

bool IsLineNode(DpView node)
{
    return DpNodeAs<UART_DEVICE_PATH>(node) != nullptr;
}

EFI_STATUS StartLine(DpView node)
{
    const auto* uart = DpNodeAs<UART_DEVICE_PATH>(node);
    if (!uart)
        return EFI_SUCCESS;
    return gUart.SetAttributes(&gUart, uart->BaudRate, gUart.Mode->ReceiveFifoDepth,
                               gUart.Mode->Timeout, EFI_PARITY_TYPE{uart->Parity}, uart->DataBits,
                               EFI_STOP_BITS_TYPE{uart->StopBits});
}

bool IsTerminalNode(DpView node)
{
    return DpNodeAs<MESSAGING_VENDOR_DEVICE_PATH>(node) &&
           node->Length == sizeof(MESSAGING_VENDOR_DEVICE_PATH);
}

// Every type of terminal is driven alike, except that only one is sent UTF-8.
EFI_STATUS StartTerminal(DpView node)
{
    if (const auto* type = DpNodeAs<MESSAGING_VENDOR_DEVICE_PATH>(node))
        gTerminalPath.Type = *type;
    const bool utf8 = EFI_GUID{gTerminalPath.Type.Guid} == gVtUtf8Guid;
    gScreen.Attach(&gUart, utf8 ? Screen::ENCODING::Utf8 : Screen::ENCODING::Ascii);
    gKeyboard.Attach(&gUart);
    PublishTerminal();
    return EFI_SUCCESS;
}

void StopTerminal()
{
    gKeyboard.Detach();
    gScreen.Detach();
}

constexpr CHILD_DEVICE kLine = {
    .ParentProtocol = gSerialPortGuid,
    .ParentInterface = &kPortPath,
    .ParentName = {kEnglish, u"ISA Serial Port"},
    .Name = {kEnglish, u"Serial Line"},
    .Protocols = {{{gDevicePathProtocolGuid, &gLinePath}, &gUart}},
    .Accepts = IsLineNode,
    .Start = StartLine,
    .Stop = [] {},
};

constexpr CHILD_DEVICE kTerminal = {
    .ParentProtocol = gSerialIoProtocolGuid,
    .ParentInterface = &gUart,
    .ParentName = kLine.Name,
    .Name = {kEnglish, u"Serial Terminal"},
    .Protocols = {{{gDevicePathProtocolGuid, &gTerminalPath},
                   &gKeyboard.Protocol(),
                   &gKeyboard.ExtendedProtocol(),
                   &gScreen.Protocol()}},
    .Accepts = IsTerminalNode,
    .Start = StartTerminal,
    .Stop = StopTerminal,
};

constinit SingleChildDriver gLineDriver(kLine);
constinit SingleChildDriver gTerminalDriver(kTerminal);

template <SingleChildDriver& Driver>
Result<LanguageStrings> NameIn(EFI_HANDLE controller, EFI_HANDLE child)
{
    return Driver.NameOf(controller, child);
}

constinit ComponentNames gLineNames(u"Serial Port Driver", NameIn<gLineDriver>);
constinit ComponentNames gTerminalNames(u"Serial Terminal Driver", NameIn<gTerminalDriver>);

} // namespace

EFI_STATUS StartSerialDevices()
{
    TRY(StartUart(DescribeLine));
    DescribeLine();
    TRY(InstallDriverBindingAndNames(gLineDriver.Binding(), gImageHandle, gLineNames));
    TRY(InstallDriverBindingAndNames(gTerminalDriver.Binding(), nullptr, gTerminalNames));

    EFI_HANDLE port = nullptr;
    TRY(InstallProtocols(port,
                         {{gDevicePathProtocolGuid, &kPortPath}, {gSerialPortGuid, &kPortPath}}));
    return gBootServices->ConnectController(port, nullptr, nullptr, true);
}

} // namespace standin::console
