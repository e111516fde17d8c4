// The routines that describe one protocol's instance on a handle. DescribeProtocolOnHandle picks
// one.
#pragma once

#include "base/format.h"
#include "shell/support/handle_parsing.h"

namespace shell {

// An empty or missing text means that there is nothing to show. Most have only a verbose form.
using PROTOCOL_DUMP_ROUTINE = WideString (*)(EFI_HANDLE handle, bool verbose);

// Images and drivers.
WideString DumpLoadedImage(EFI_HANDLE handle, bool verbose);
WideString DumpDevicePath(EFI_HANDLE handle, bool verbose);
WideString DumpImageDevicePath(EFI_HANDLE handle, bool verbose);
WideString DumpDriverOverride(EFI_HANDLE handle, bool verbose);
WideString DumpEfiVersion(EFI_HANDLE handle, bool verbose);
WideString DumpDebugSupport(EFI_HANDLE handle, bool verbose);

// Consoles.
WideString DumpTextOutput(EFI_HANDLE handle, bool verbose);
WideString DumpGraphicsOutput(EFI_HANDLE handle, bool verbose);
WideString DumpDiscoveredEdid(EFI_HANDLE handle, bool verbose);
WideString DumpActiveEdid(EFI_HANDLE handle, bool verbose);

// Buses and disks.
WideString DumpPciRootBridge(EFI_HANDLE handle, bool verbose);
WideString DumpPciIo(EFI_HANDLE handle, bool verbose);
WideString DumpUsbIo(EFI_HANDLE handle, bool verbose);
WideString DumpBlockIo(EFI_HANDLE handle, bool verbose);
WideString DumpPartitionInfo(EFI_HANDLE handle, bool verbose);

// Adapters.
WideString DumpFirmwareManagement(EFI_HANDLE handle, bool verbose);
WideString DumpAdapterInformation(EFI_HANDLE handle, bool verbose);

// For the routines themselves. The text becomes missing when the format cannot be fetched.
void AppendMessage(WideString& text, handle_parsing::Msg format, const auto&... arguments)
{
    const WideString fetched = FetchHiiString(format);
    if (fetched)
        AppendFormat(text, fetched, arguments...);
    else
        text = WideString::Missing();
}

WideString FormatMessage(handle_parsing::Msg format, const auto&... arguments)
{
    WideString text;
    AppendMessage(text, format, arguments...);
    return text;
}

} // namespace shell
