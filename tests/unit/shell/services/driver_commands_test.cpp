/*
 * Runs the shell's driver commands by name against a handful of made-up handles and compares the
 * end of what they print, plus their status, with fixed text. The fixture builds the handles on
 * top of the base class's boot services, points the shell's globals at its own console and shell
 * protocols, and registers the command set. Run then splits a line into arguments, calls the
 * registered command and collects what WriteFile received. Handle numbers in the expected text
 * depend on the order in which the handles are created.
 */
#include <vector>

#include "base/device_path.h"
#include "base/driver/component_name.h"
#include "shell/commands/standard/driver1/commands.h"
#include "shell/core/command_registry.h"
#include "tests/unit/shell/services/services.h"
#include "uefi/protocol/driver_binding.h"
#include "uefi/protocol/driver_configuration.h"
#include "uefi/protocol/driver_diagnostics.h"

namespace shell {
namespace {

// Packed because a device path is read as one run of bytes, each node directly followed by the
// next. A pointer to the first node's header therefore stands for the whole path.
template <uint8_t Device>
struct [[gnu::packed]] PCI_PATH {
    PCI_DEVICE_PATH Pci = {DpHeaderOf<PCI_DEVICE_PATH>(), 0, Device};
    EFI_DEVICE_PATH_PROTOCOL End = kEndOfPath;
};

constexpr PCI_PATH<1> kBusPath;
constexpr PCI_PATH<2> kChildPath;
constexpr LANGUAGE_STRING_ENTRY kBusName[] = {{kEnglish, u"Bus"}};
constexpr EFI_DRIVER_BINDING_PROTOCOL kBinding = {.Version = 0x10};
// Running the diagnostics fails whatever the arguments, which is where "Result Device Error" in
// the drvdiag line comes from.
constexpr EFI_DRIVER_DIAGNOSTICS_PROTOCOL kDiagnostics = {[](auto...) { return EFI_DEVICE_ERROR; },
                                                          "en-US"};
// The languages are three-letter codes without separators, here fra and eng. With no -l the first
// one is used, so plain drvcfg prints Lang[fra]. ForceDefaults succeeds without writing an action,
// and the command reports None.
constexpr EFI_DRIVER_CONFIGURATION_PROTOCOL kConfiguration = {
    .OptionsValid = [](auto...) { return EFI_DEVICE_ERROR; },
    .ForceDefaults = [](auto...) { return EFI_SUCCESS; },
    .SupportedLanguages = "fraeng",
};
constinit ComponentNames gNames(u"A driver with a name too long for its column",
                                [](EFI_HANDLE, EFI_HANDLE child) -> Result<LanguageStrings> {
                                    // Only the controller itself has a name. Asked about a child
                                    // this fails, so handle 4 is listed by its path text,
                                    // Pci(0x2,0x0).
                                    TRY(Require(!child, EFI_UNSUPPORTED));
                                    return LanguageStrings(kBusName);
                                });

// Handle 2 is gone; driver 5 manages bus 3, whose child is 4.
class DriverCommands : public ShellServicesTest {
protected:
    // The base class has already created one handle, so these become numbers 2 to 5.
    DriverCommands()
    {
        EFI_HANDLE gone = NewHandle({});
        bus_ = NewHandle({&kBusPath.Pci.Header});
        child_ = NewHandle({&kChildPath.Pci.Header});
        driver_ = NewHandle({&kBinding,
                             {gComponentName2ProtocolGuid, gNames.Second()},
                             {gDriverDiagnostics2ProtocolGuid, &kDiagnostics},
                             {gDriverConfigurationProtocolGuid, &kConfiguration}});
        Open(bus_, driver_);
        Open(bus_, driver_, child_);
        // This open outlives its driver: the record belongs to the child, so "openinfo 4" still
        // lists it, with the vanished driver as Drv[00].
        Open(child_, gone);
        // The number must be handed out while the handle exists. Removing the handle afterwards
        // leaves a gap, and "drvdiag -s 2" has to answer that 2 is not found.
        HandleToNumber(gone);
        RemoveHandle(gone);

        gSystemTable->ConOut = &console_;
        // No event ever looks signaled to code that polls one.
        gBootServices->CheckEvent = [](EFI_EVENT) { return EFI_NOT_READY; };
        gShellProtocol = &shell_;
        gShellParameters = &parameters_;
        InitCommandSet(driver1::kSet);
    }

    // The output without carriage returns, then the status.
    std::string Run(const std::string& line)
    {
        // This array owns the words while the vector only points into them, so both must live
        // until the command returns. The line needs at least one word, as the first is used as the
        // command's name.
        Array<WideString> words;
        std::vector<char16_t*> vector;
        for (NarrowView rest = line; !rest.empty() && words.Append(Widen(TakeField(rest, ' ')));)
            vector.push_back(words.Back().Data());
        parameters_ = {vector.data(), vector.size()};
        const SHELL_COMMAND_STATUS status = RunRegisteredCommand(vector[0])->Status;
        std::erase(shown_, '\r');
        // Taking the text out leaves the buffer empty for the next line. A silent success would
        // come back as "=0".
        return std::exchange(shown_, {}) + "=" + std::to_string(status);
    }

    EFI_HANDLE bus_, child_, driver_;

private:
    // Static because the WriteFile lambda becomes a plain function pointer and cannot capture the
    // fixture.
    static inline std::string shown_;
    SIMPLE_TEXT_OUTPUT_MODE mode_ = {};
    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL console_ = {.SetAttribute = [](auto...) { return EFI_SUCCESS; },
                                                .Mode = &mode_};
    EFI_SHELL_PARAMETERS_PROTOCOL parameters_ = {};
    EFI_SHELL_PROTOCOL shell_ = {
        .OpenFileByName = [](auto...) { return EFI_NOT_FOUND; },
        .WriteFile =
            [](SHELL_FILE_HANDLE, size_t* size, const void* text) {
                // The size counts bytes, not characters: 8 bytes are 4 characters.
                shown_ += Plain({static_cast<const char16_t*>(text), *size / sizeof(char16_t)});
                return EFI_SUCCESS;
            },
    };
};

TEST_F(DriverCommands, EachLineEndsAsExpected)
{
    // Only the tail of the output is given, so headings above it are not compared. Among the
    // statuses, 2 is invalid parameter, 3 unsupported, 7 device error and 14 not found. The
    // driver's long name is cut to 35 characters in the drivers table but is whole with -sfo.
    const std::pair<const char*, const char*> cases[] = {
        {"devices", "   3 R X X  0  1   1 Bus\n   4 D - -  1  0   0 Pci(0x2,0x0)\n=0"},
        {"drivers", " 5 00000010 B X X  1  1 A driver with a name too long for i \n=0"},
        {"drivers -sfo",
         R"("5","10","B","Y","Y","1","1","A driver with a name too long for its column","")"
         "\n=0"},
        {"devtree", " Ctrl[03] Bus\n   Ctrl[04] Pci(0x2,0x0)\n=0"},
        {"dh -p devicepath",
         "'DevicePath'\n03: DevicePath(Pci(0x1,0x0)) \n04: DevicePath(Pci(0x2,0x0)) \n=0"},
        {"dh -sfo 3", "HandleInfo, DriverName, ControllerName, 03, DevPath, DevicePath;\n=0"},
        {"dh -d 4", "Parent[03]       : Bus\n   Child Controllers  : <None>\n=0"},
        {"dh -d 5", "Ctrl[03]         : Bus\n       Child[04]      : Pci(0x2,0x0)\n=0"},
        {"dh decode -p 964e5b21-6459-11d2-8e39-00a0c969723b",
         "BlockIO: 964E5B21-6459-11D2-8E39-00A0C969723B\n=0"},
        {"dh -p nothing", "Protocol Name 'nothing' could not be identified.\n=14"},
        {"openinfo 4", "DevicePath\n  Drv[00] Ctrl[04] Cnt(01) Driver    Image()\n=0"},
        {"drvdiag -c", "Driver [05]: \n  Drv[05] Ctrl[03] Child[04]\n=0"},
        {"drvdiag -s", "DrvDiag - (05,03,00) Result Device Error.\n=14"},
        {"drvcfg", "Driver[05]  Ctrl[03]  Lang[fra]    Driver Configuration\n=0"},
        {"drvcfg -v -l eng 5 3 4", "Child[04]  Lang[eng]    Driver Configuration - Options not "
                                   "valid. Status = Device Error\n=7"},
        {"drvcfg -f 0", " - Defaults forced.  Action Required is None\n=0"},
        {"drvcfg 3", "Handle [03] does not support configuration.\n=3"},
        {"drvcfg -o new.bin", "drvcfg: Handle [00] is not a valid Device\n=7"},

        {"connect -r 3 5", "connect: Too many arguments\n=2"},
        {"connect 3 4", "connect: Handle - '4' not found\n=2"},
        {"reconnect 3 4", "disconnect: Handle [04] is not a valid driver handle\n=2"},
        {"drvdiag -s 2", "drvdiag: Handle - '2' not found\n=2"},
        {"drvdiag -s -e", "drvdiag: Too many arguments\n=2"},
        {"drvcfg -f 0 xyz", "drvcfg: Handle - 'xyz' not found\n=2"},
        {"drvcfg -s -o new.bin", "drvcfg: Flags conflict with - '-o' and '-s'\n=2"},
        {"devices -l", "devices: Missing argument for flag - '-l'\n=2"},
    };
    for (const auto& [line, end] : cases) {
        const std::string output = Run(line);
        EXPECT_TRUE(output.ends_with(end)) << line << ":\n" << output;
    }
}

TEST_F(DriverCommands, TreeOfHandlesThatAreEachOthersChildrenEnds)
{
    // The bus already has handle 4 as its child; now 4 has the bus as its child too. A walk that
    // followed children blindly would go 3, 4, 3, 4 without end, so Run returning at all is part
    // of the check.
    Open(child_, driver_, bus_);
    EXPECT_TRUE(Run("devtree -d 3").ends_with("   Ctrl[04] Pci(0x2,0x0)\n=0"));
}

} // namespace
} // namespace shell
