// ver: shows the versions of the shell and of the firmware.
#include "shell/commands/standard/level3/commands.h"
#include "shell/core/versions.h"

namespace shell::level3 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {{u"-s"}, {u"-terse"}, {u"-t"}, {u"-_pa"}};
constexpr unsigned kAddressBits = 64;

EFI_STATUS Ver(const Call& call)
{
    const bool terse = call.FlagPresent(u"-terse") || call.FlagPresent(u"-t");
    const bool numberOnly = call.FlagPresent(u"-s");
    if (terse && numberOnly)
        return call.Refuse(Msg::FlagsConflict, u"-t or -terse", u"-s");

    const int32_t row = gSystemTable->ConOut->Mode->CursorRow;
    const uint32_t major = gShellProtocol->MajorVersion;
    const uint32_t minor = gShellProtocol->MinorVersion;
    if (numberOnly)
        PrintAtPosition(0, row, Msg::ShortVersion, major, minor);
    else
        PrintAtPosition(0, row, Msg::ShellVersion, kShellSupportLevelName, major, minor);

    if (!numberOnly && !terse) {
        const UEFI_VERSION uefi = RunningUefiVersion();
        Print(Msg::Line, kFirmwareFamily);
        Print(Msg::UefiVersion, uefi.Major, uefi.Minor, gSystemTable->FirmwareVendor,
              gSystemTable->FirmwareRevision);
    }
    if (call.FlagPresent(u"-_pa"))
        Print(u"%d\r\n", kAddressBits);
    return EFI_SUCCESS;
}

} // namespace

const COMMAND kVer = {
    .Name = u"ver",
    .Help = Msg::VerHelp,
    .Options = kOptions,
    .MostOperands = 0,
    .IgnoresHelpFlag = true,
    .Run = Ver,
};

} // namespace shell::level3
