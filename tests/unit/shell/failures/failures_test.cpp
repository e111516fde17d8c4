// The whole shell, while each of a line's allocations or writes fails in turn.
#include <gtest/gtest.h>

#include "base/dxe/variable.h"
#include "bootmanager/options/option_order.h"
#include "tests/support/firmware/firmware.h"
#include "uefi/protocol/shell_dynamic_command.h"

namespace {

class ShellFailures : public testing::Test, public Firmware {
protected:
    // Starts a shell whose FS0: holds "s.nsh", and calls `work` as a command of that shell.
    void InShell(const std::string& script, FunctionRef<void()> work);

    // Gives what the line printed.
    std::string Run(const char16_t* line)
    {
        shell_->Execute(&gImageHandle, line, nullptr, &Status);
        return Console();
    }

    EFI_STATUS Status = EFI_SUCCESS;

private:
    struct COMMAND : EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL {
        FunctionRef<void(EFI_SHELL_PROTOCOL*)> Work;
    };

    std::vector<uint8_t> disk_;
    EFI_SHELL_PROTOCOL* shell_ = nullptr;
};

std::vector<uint8_t> VolumeWith(const std::string& script)
{
    const std::string command = "f=$(mktemp); mformat -C -T 2048 -i $f :: && printf %s '" + script +
                                "' | mcopy -i $f - ::s.nsh; cat $f; rm $f";
    std::FILE* output = popen(command.c_str(), "r");
    std::vector<uint8_t> volume(kMiB);
    EXPECT_EQ(std::fread(volume.data(), 1, volume.size(), output), volume.size());
    pclose(output);
    return volume;
}

void ShellFailures::InShell(const std::string& script, FunctionRef<void()> work)
{
    Load("Storage");
    disk_ = VolumeWith(script);
    gBootServices->ConnectController(AddDisk(disk_), nullptr, nullptr, true);

    const auto handler = [](EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL* self, EFI_SYSTEM_TABLE*,
                            EFI_SHELL_PARAMETERS_PROTOCOL*, EFI_SHELL_PROTOCOL* shell) {
        static_cast<COMMAND*>(self)->Work(shell);
        return SHELL_SUCCESS;
    };
    const auto enter = [&](EFI_SHELL_PROTOCOL* shell) {
        shell_ = shell;
        Run(u"fs0:");
        work();
    };
    COMMAND command = {{u"work", handler}, enter};
    EFI_HANDLE handle = nullptr;
    gBootServices->InstallProtocolInterface(&handle, &command.kGuid, EFI_NATIVE_INTERFACE,
                                            &command);
    ASSERT_TRUE(Start("Shell", u"shell -nonest -nomap -exit work"));
    ASSERT_NE(shell_, nullptr) << Console();
}

TEST_F(ShellFailures, AScriptWithoutMemoryLeaksNothing)
{
    const std::string script = "@echo -off\n"
                               "for %a in *.nsh x\n for %b run (1 2)\n"
                               "  if exist %a and %b ne efierror(1) then\n"
                               "   echo %a%b | type s.nsh >a out\n"
                               "  else\n   echo %b >v v\n   goto next\n  endif\n"
                               " :next\n endfor\nendfor\nshift\necho %0 %v%\n";
    InShell(script, [&] {
        ASSERT_EQ(Run(u"s done"), "done 2\n");
        const size_t blocks = HeapBlocks.size();
        Sweep(AllocationFault, [&] { Run(u"fs0:\\s done"); });
        Run(u"fs0:");
        EXPECT_EQ(Run(u"s done"), "done 2\n");
        EXPECT_LE(HeapBlocks.size(), blocks);
    });
}

// Whatever fails, the file is the old one or the new one, and nothing is left behind.
TEST_F(ShellFailures, EditSavesAWholeFileOrKeepsTheOldOne)
{
    InShell("abc", [&] {
        std::string before = Run(u"type s.nsh");
        std::erase(before, '\n');
        const size_t blocks = HeapBlocks.size();
        for (standin::board::Fault* fault : {&AllocationFault, &WriteFault}) {
            for (size_t count = 0;; count++) {
                // Type, save, and leave, answering No to any question about saving.
                Type("x\x13\r\x11n\x11n\x11n");
                fault->After(count);
                Run(u"edit s.nsh");
                const bool struck = fault->HasStruck();
                fault->Never();
                SerialInput.clear();
                gSystemTable->ConIn->Reset(gSystemTable->ConIn, false);

                std::string after = Run(u"type s.nsh");
                std::erase(after, '\n'); // which the screen adds to a long line
                ASSERT_TRUE(after == before || after == "x" + before) << count << ": " << after;
                const std::string listed = Run(u"ls s.nsh*");
                ASSERT_EQ(listed.find("s.nsh~"), std::string::npos) << count << listed;
                before = after;
                if (!struck)
                    break;
            }
        }
        EXPECT_LE(HeapBlocks.size(), blocks);
    });
}

TEST_F(ShellFailures, BcfgAddsAWholeOptionOrSaysThatItFailed)
{
    const auto addAndRemove = [&](standin::board::Fault& fault, size_t count) {
        fault.After(count);
        Run(u"bcfg driver add 0 fs0:\\s.nsh A");
        const bool struck = fault.HasStruck();
        fault.Never();

        const bool listed = !boot::ReadOptionOrder(boot::OptionKindDriver)->IsEmpty();
        EXPECT_EQ(listed, Status == EFI_SUCCESS) << count;
        EXPECT_EQ(listed, bool(boot::LoadOptionFromGlobalVariable(u"Driver0000"))) << count;
        Run(u"bcfg driver rm 0");
        return struck;
    };
    InShell("", [&] {
        for (standin::board::Fault* fault : {&AllocationFault, &WriteFault}) {
            for (size_t count = 0; addAndRemove(*fault, count);)
                count++;
        }
    });
}

TEST_F(ShellFailures, BcfgGetsPastBrokenOptions)
{
    const uint16_t order[] = {1, 2, 3, 4};
    const auto store = [](const char16_t* name, std::initializer_list<uint8_t> contents) {
        WriteVariable(name, gGlobalVariableGuid, kNonVolatile, {contents.begin(), contents.size()});
    };
    boot::WriteOptionOrder(boot::OptionKindDriver, order);
    store(u"Driver0000", {0});                                        // not listed
    store(u"Driver0002", {1, 0, 0, 0, 0, 0, 'a', 0, 'b', 0});         // an endless description
    store(u"Driver0003", {1, 0, 0, 0, 4, 0, 0, 0, 1, 1, 0xFF, 0xFF}); // an overlong node
    store(u"Driver0004", {1, 0, 0, 0, 0, 0, 'a', 0, 0, 0});           // no path, which is allowed

    InShell("", [&] {
        EXPECT_EQ(Run(u"bcfg driver dump"), "bcfg: Unable to read from 'Driver0001'\n"
                                            "bcfg: Variable 'Driver0002' corrupt.\n"
                                            "bcfg: Variable 'Driver0003' corrupt.\n"
                                            "Option: 03. Variable: Driver0004 \n"
                                            "  Desc    - a\n  DevPath - \n  Optional- N\n");
        EXPECT_EQ(Status, EFI_INVALID_PARAMETER);
        EXPECT_EQ(Run(u"bcfg driver -opt 1 s.nsh"), "bcfg: Variable 'Driver0002' corrupt.\n");
        EXPECT_EQ(Run(u"bcfg driver add 9 s.nsh A"), "Target = 0005.\nbcfg: Add Driver0005 as 4\n");
        EXPECT_EQ(Run(u"bcfg driver rm 0"), "");
        EXPECT_EQ((*boot::ReadOptionOrder(boot::OptionKindDriver))[0], 2);
    });
}

} // namespace
