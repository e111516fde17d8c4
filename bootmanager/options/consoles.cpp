#include "bootmanager/options/consoles.h"

#include "base/dxe/variable.h"
#include "bootmanager/options/connect.h"

namespace boot {
namespace {

constexpr const char16_t* kVariableNames[] = {u"ConIn",    u"ConOut",    u"ErrOut",
                                              u"ConInDev", u"ConOutDev", u"ErrOutDev"};

constexpr CONSOLE_KIND kConnectionOrder[] = {CONSOLE_KIND::ConOut, CONSOLE_KIND::ConIn,
                                             CONSOLE_KIND::ErrOut};

void RemoveRelated(PathList& devices, DpView path)
{
    devices.RemoveIf([path](const DpOwner& device) {
        return DpStartsWith(device.get(), DpNodeBytes(path)) ||
               DpStartsWith(path, DpNodeBytes(device.get()));
    });
}

// The node at which a video controller's own outputs begin, or null.
DpView FindVideoOutput(DpView path)
{
    for (DpView node : DpNodes(path)) {
        if (DpNodeIs<ACPI_ADR_DEVICE_PATH>(DpNodeIs<CONTROLLER_DEVICE_PATH>(node) ? DpNextNode(node)
                                                                                  : node))
            return node;
    }
    return nullptr;
}

EFI_STATUS ConnectOrForget(CONSOLE_KIND kind, DpView device)
{
    // A video controller decides for itself which outputs it has, so all of them are connected.
    DpOwner controller;
    if (const DpView output = FindVideoOutput(device); output && output != device)
        controller = TRY(Allocated(DpCutBefore(device, output)));

    const DpView path = controller ? controller.get() : device;
    const Result<EFI_HANDLE> reached = ConnectDevicePath(path);
    if (reached && controller)
        gBootServices->ConnectController(*reached, nullptr, nullptr, true);
    if (!reached && reached.Status() != EFI_OUT_OF_RESOURCES)
        UpdateConsoleVariable(kind, nullptr, path);
    return reached.Status();
}

// Says whether it changed the table.
template <typename PROTOCOL>
bool UpdateSystemTableConsole(CONSOLE_KIND kind, EFI_HANDLE& handle, PROTOCOL*& console)
{
    if (console && ProtocolOn<PROTOCOL>(handle) == console)
        return false;

    for (const DpOwner& device : ReadConsoleVariable(kind).ValueOr({})) {
        DpView rest = device.get();
        const Result<EFI_HANDLE> found = LocateDevice(PROTOCOL::kGuid, rest);
        if (!found)
            continue;
        handle = *found;
        console = ProtocolOn<PROTOCOL>(handle);
        if constexpr (std::is_same_v<PROTOCOL, EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL>) {
            if (console->Mode->Mode < 0)
                console->SetMode(console, 0);
        }
        return true;
    }
    return false;
}

} // namespace

Result<PathList> ReadConsoleVariable(CONSOLE_KIND kind)
{
    return ReadPathList(kVariableNames[static_cast<size_t>(kind)], gGlobalVariableGuid);
}

EFI_STATUS WriteConsoleVariable(CONSOLE_KIND kind, const PathList& devices)
{
    return WritePathList(kVariableNames[static_cast<size_t>(kind)], gGlobalVariableGuid,
                         kind < CONSOLE_KIND::ConInDev ? kNonVolatile : kVolatile, devices);
}

EFI_STATUS UpdateConsoleVariable(CONSOLE_KIND kind, DpView toAdd, DpView toRemove)
{
    TRY(Require(toAdd != toRemove, EFI_UNSUPPORTED));
    PathList devices = TRY(ReadConsoleVariable(kind));
    if (toRemove)
        RemoveRelated(devices, toRemove);
    if (toAdd && !PathListContains(devices, toAdd)) {
        RemoveRelated(devices, toAdd);
        DpOwner added = TRY(Allocated(DpClone(toAdd)));
        TRY(Allocated(devices.Append(std::move(added))));
    }
    return WriteConsoleVariable(kind, devices);
}

EFI_STATUS ConnectConsoleVariable(CONSOLE_KIND kind)
{
    const PathList devices = TRY(ReadConsoleVariable(kind));
    TRY(Require(!devices.IsEmpty(), EFI_UNSUPPORTED));
    bool connected = false;
    for (const DpOwner& device : devices)
        connected |= !IsError(IsUsbShortForm(device.get()) ? ConnectUsbShortForm(device.get())
                                                           : ConnectOrForget(kind, device.get()));
    return Require(connected, EFI_NOT_FOUND);
}

EFI_STATUS ConnectAllDefaultConsoles()
{
    bool connected = false;
    for (const CONSOLE_KIND kind : kConnectionOrder)
        connected |= !IsError(ConnectConsoleVariable(kind));

    EFI_SYSTEM_TABLE& table = *gSystemTable;
    bool changed =
        UpdateSystemTableConsole(CONSOLE_KIND::ConIn, table.ConsoleInHandle, table.ConIn);
    changed |= UpdateSystemTableConsole(CONSOLE_KIND::ConOut, table.ConsoleOutHandle, table.ConOut);
    changed |=
        UpdateSystemTableConsole(CONSOLE_KIND::ErrOut, table.StandardErrorHandle, table.StdErr);
    if (changed) {
        table.Hdr.CRC32 = 0;
        gBootServices->CalculateCrc32(&table, table.Hdr.HeaderSize, &table.Hdr.CRC32);
    }
    return Require(connected, EFI_DEVICE_ERROR);
}

} // namespace boot
