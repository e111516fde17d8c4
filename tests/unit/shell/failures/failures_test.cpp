// The whole shell, while each of a line's allocations or writes fails in turn.
#include <gtest/gtest.h>

#include "base/dxe/variable.h"
#include "bootmanager/options/option_order.h"
#include "tests/support/disk_tools.h"
#include "tests/support/firmware/firmware.h"
#include "tests/support/firmware/shell_command.h"

namespace {

constexpr size_t kVolumeSectors = 2048; // of 512 bytes: a MiB

class ShellFailures : public ShellOnVolume {
protected:
    // Starts a shell whose FS0: holds "s.nsh", and calls `work` as a command of that shell.
    void InShell(const std::string& script, FunctionRef<void()> work)
    {
        ShellOnVolume::InShell(kVolumeSectors, "printf %s '" + script + "' | mcopy -i $f - ::s.nsh",
                               work);
    }
};

// Another volume like FS0:, for a second disk.
std::vector<uint8_t> VolumeWith(const std::string& script)
{
    std::vector<uint8_t> volume(kMiB);
    RunOnImage(volume, "mformat -C -T " + std::to_string(kVolumeSectors) + " -i $f :: && " +
                           "printf %s '" + script + "' | mcopy -i $f - ::s.nsh");
    return volume;
}

// Where the test puts a CTRL-C: just before a given look at the shell's break event.
struct BREAK_TIMING {
    EFI_EVENT Event = nullptr;
    standin::board::Fault Looks;
    decltype(EFI_BOOT_SERVICES::CheckEvent) CheckEvent = nullptr;
};
BREAK_TIMING gBreakTiming;

EFI_STATUS CheckEventAfterBreak(EFI_EVENT event)
{
    if (event == gBreakTiming.Event && gBreakTiming.Looks.Strikes())
        gBootServices->SignalEvent(event);
    return gBreakTiming.CheckEvent(event);
}

// Runs `work` with a CTRL-C coming just before look number `count` at the shell's break event, and
// gives whether it came. A sweep of counts puts one between every two looks, the only instants
// that a command can tell apart.
bool BreakStrikes(EFI_EVENT breakEvent, size_t count, FunctionRef<void()> work)
{
    gBreakTiming.Event = breakEvent;
    gBreakTiming.Looks.After(count);
    gBreakTiming.CheckEvent = std::exchange(gBootServices->CheckEvent, CheckEventAfterBreak);
    work();
    gBootServices->CheckEvent = gBreakTiming.CheckEvent;
    gBootServices->CheckEvent(breakEvent); // a break that nobody saw is not for the next line
    return gBreakTiming.Looks.HasStruck();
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

// The file commands of a script, while each of their allocations fails in turn: the script, the
// one copy of itself, stays whole, and whatever it made can be removed.
TEST_F(ShellFailures, AScriptsFileCommandsWithoutMemoryLoseNothing)
{
    const std::string script = "@echo -off\nmkdir d\ncp s.nsh d\nmv d\\s.nsh d\\t.nsh\n"
                               "rm -q d\n";
    InShell(script, [&] {
        const std::string itself = Run(u"type s.nsh");
        const auto cleanUp = [&] {
            Run(u"fs0:");
            Run(u"rm -q d");
            const bool whole = Run(u"type s.nsh") == itself;
            Run(u"ls d");
            return whole && Status != EFI_SUCCESS;
        };
        ASSERT_NE(Run(u"s").find("d\\t.nsh"), std::string::npos);
        ASSERT_TRUE(cleanUp());
        const size_t blocks = HeapBlocks.size();
        bool struck = true;
        for (size_t count = 0; struck; count++) {
            struck = Strikes(AllocationFault, count, [&] { Run(u"fs0:\\s"); });
            ASSERT_TRUE(cleanUp()) << count;
        }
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
                const bool struck = Strikes(*fault, count, [&] { Run(u"edit s.nsh"); });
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

// A line that could not be printed, wherever memory ran out, is a failed echo.
TEST_F(ShellFailures, EchoPrintsItsLineOrFails)
{
    InShell("", [&] {
        for (const char16_t* line : {u"echo some words", u"echo some words >a out.txt"}) {
            bool struck = true;
            for (size_t count = 0; struck; count++) {
                std::string printed;
                struck = Strikes(AllocationFault, count, [&] { printed = Run(line); });
                const EFI_STATUS status = Status;

                printed += Run(u"type out.txt");
                if (status == EFI_SUCCESS)
                    EXPECT_NE(printed.find("some words\n"), std::string::npos) << count;
                Run(u"rm out.txt");
            }
        }
    });
}

// Wherever the disk fails under a redirection, the output is all in the file or the shell says
// that it is not.
TEST_F(ShellFailures, OutputThatARedirectionLosesIsTold)
{
    InShell("some words, and some more", [&] {
        for (const char16_t* line : {u"type s.nsh > out.txt", u"type s.nsh >>a out.txt"}) {
            Run(line);
            const std::string whole = Run(u"type out.txt");
            Run(u"rm out.txt");
            bool struck = true;
            for (size_t count = 0; struck; count++) {
                std::string printed;
                struck = Strikes(WriteFault, count, [&] { printed = Run(line); });
                const EFI_STATUS status = Status;

                const bool told = printed.find("Not all of the output reached") != printed.npos ||
                                  printed.find("Unable to redirect") != printed.npos;
                ASSERT_EQ(status != EFI_SUCCESS, told) << count << printed;
                if (status == EFI_SUCCESS)
                    ASSERT_EQ(Run(u"type out.txt"), whole) << count;
                Run(u"rm out.txt");
            }
        }
    });
}

TEST_F(ShellFailures, BcfgAddsAWholeOptionOrSaysThatItFailed)
{
    const auto addAndRemove = [&](standin::board::Fault& fault, size_t count) {
        const bool struck = Strikes(fault, count, [&] { Run(u"bcfg driver add 0 fs0:\\s.nsh A"); });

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

// A change to an option that fails anywhere keeps both options whole and listed, and one that
// says it succeeded has been made.
TEST_F(ShellFailures, BcfgChangesLoseNoOption)
{
    // "A:s.nsh" for the first option; empty when it does not read.
    const auto shown = [](const char16_t* name) {
        const Result<boot::LOAD_OPTION_RECORD> option = boot::LoadOptionFromGlobalVariable(name);
        if (!option)
            return std::u16string();
        const WideString path = DpToText(option->FilePath.get());
        return std::u16string(option->Description.View()) + u":" +
               std::u16string(path.View().substr(path.View().find_last_of(u'\\') + 1));
    };
    const auto order = [] {
        const Result<boot::OptionOrder> order = boot::ReadOptionOrder(boot::OptionKindDriver);
        return order ? std::vector<uint16_t>(order->begin(), order->end())
                     : std::vector<uint16_t>();
    };
    const struct {
        const char16_t* Line;
        std::vector<uint16_t> Order;
        std::u16string First;
    } cases[] = {
        {u"bcfg driver mv 1 0", {1, 0}, u"A:s.nsh"},
        {u"bcfg driver mod 0 C", {0, 1}, u"C:s.nsh"},
        {u"bcfg driver modf 0 fs0:\\t.nsh", {0, 1}, u"A:t.nsh"},
    };
    InShell("", [&] {
        Run(u"echo >a t.nsh");
        Run(u"bcfg driver add 0 fs0:\\s.nsh A");
        Run(u"bcfg driver add 1 fs0:\\s.nsh B");
        const std::vector<uint16_t> listed = order();
        ASSERT_EQ(listed, (std::vector<uint16_t>{0, 1}));
        ASSERT_EQ(shown(u"Driver0000"), u"A:s.nsh");
        const PoolArray<uint8_t> first = *ReadGlobalVariableAlloc(u"Driver0000");
        const size_t blocks = HeapBlocks.size();
        for (const auto& change : cases) {
            for (standin::board::Fault* fault : {&AllocationFault, &WriteFault}) {
                bool struck = true;
                for (size_t count = 0; struck; count++) {
                    struck = Strikes(*fault, count, [&] { Run(change.Line); });
                    const EFI_STATUS changed = Status;

                    ASSERT_EQ(shown(u"Driver0001"), u"B:s.nsh") << count;
                    const bool made =
                        order() == change.Order && shown(u"Driver0000") == change.First;
                    const bool kept = order() == listed && shown(u"Driver0000") == u"A:s.nsh";
                    ASSERT_TRUE(made || (kept && changed != EFI_SUCCESS && struck)) << count;
                    boot::WriteOptionOrder(boot::OptionKindDriver, listed);
                    WriteVariable(u"Driver0000", gGlobalVariableGuid, kNonVolatile, first.Span());
                }
            }
        }
        EXPECT_LE(HeapBlocks.size(), blocks);
    });
}

// Wherever memory or the writes of a move stop, the file is still whole in one place or the other,
// and a move that failed leaves nothing at its destination.
TEST_F(ShellFailures, AMoveThatFailsAnywhereKeepsTheFile)
{
    constexpr char kContents[] = "the only copy";
    InShell("", [&] {
        std::vector<uint8_t> other = VolumeWith("");
        gBootServices->ConnectController(AddDisk(other), nullptr, nullptr, true);
        Run(u"map -r");
        Run(u"echo the only copy >a fs0:\\f.txt");
        const auto holds = [&](std::u16string path) {
            return Run((u"type " + path).c_str()).find(kContents) != std::string::npos;
        };

        const auto sweep = [&](standin::board::Fault& fault, const std::u16string& destination) {
            bool struck = true;
            for (size_t count = 0; struck; count++) {
                struck =
                    Strikes(fault, count, [&] { Run((u"mv fs0:\\f.txt " + destination).c_str()); });
                const EFI_STATUS moved = Status;

                const bool there = holds(destination);
                const bool kept = holds(u"fs0:\\f.txt");
                ASSERT_TRUE(kept || there) << count;
                if (moved == EFI_SUCCESS) {
                    ASSERT_TRUE(there && !kept) << count;
                } else if (!there) {
                    Run((u"ls " + destination).c_str());
                    ASSERT_NE(Status, EFI_SUCCESS) << "a part of the file stays " << count;
                }
                if (there) {
                    Run(u"rm fs0:\\f.txt");
                    Run((u"mv " + destination + u" fs0:\\f.txt").c_str());
                }
                ASSERT_TRUE(holds(u"fs0:\\f.txt")) << count;
            }
        };
        // A first move to the other volume lets its caches grow, so that what stays after the
        // sweeps is a leak.
        Run(u"mv fs0:\\f.txt fs1:\\f.txt");
        Run(u"mv fs1:\\f.txt fs0:\\f.txt");
        ASSERT_TRUE(holds(u"fs0:\\f.txt"));
        const size_t blocks = HeapBlocks.size();
        for (standin::board::Fault* fault : {&AllocationFault, &WriteFault}) {
            for (const std::u16string destination : {u"fs0:\\g.txt", u"fs1:\\f.txt"})
                sweep(*fault, destination);
        }
        EXPECT_LE(HeapBlocks.size(), blocks);
    });
}

// A folder that does not fit on the other volume is taken back from it. Wherever the disk fails,
// in the copy or in taking it back, the folder stays whole and what stays of its copy is named.
TEST_F(ShellFailures, AFolderThatDoesNotFitLeavesOnlyWhatItNames)
{
    const std::string tree = "mmd -i $f ::d && for n in 1 2; do "
                             "head -c 300000 /dev/urandom | mcopy -i $f - ::d/$n.bin; done";
    ShellOnVolume::InShell(kVolumeSectors, tree, [&] {
        std::vector<uint8_t> other = VolumeWith("");
        RunOnImage(other, "head -c 620000 /dev/zero | mcopy -i $f - ::filler"); // room for one
        gBootServices->ConnectController(AddDisk(other), nullptr, nullptr, true);
        Run(u"map -r");
        const std::string source = Run(u"ls -r fs0:\\d");
        const std::string target = Run(u"ls -r fs1:\\");

        bool struck = true;
        for (size_t count = 0; struck; count++) {
            std::string said;
            struck = Strikes(WriteFault, count, [&] { said = Run(u"mv fs0:\\d fs1:\\"); });
            ASSERT_NE(Status, EFI_SUCCESS) << count;
            ASSERT_EQ(Run(u"ls -r fs0:\\d"), source) << count;
            for (const auto& [line, name] : {std::pair{u"ls fs1:\\d\\1.bin", "fs1:\\d\\1.bin"},
                                             std::pair{u"ls fs1:\\d", "fs1:\\d"}}) {
                Run(line);
                const std::string left = "mv: '" + std::string(name) + "' was left";
                ASSERT_EQ(Status == EFI_SUCCESS, said.find(left) != said.npos) << count << said;
            }
            Run(u"rm -q fs1:\\d");
            ASSERT_EQ(Run(u"ls -r fs1:\\"), target) << count;
        }
    });
}

// Wherever memory or the disk fails in a copy, the source is whole, and the destination is whole:
// the new copy when the command succeeded, else what was there before.
TEST_F(ShellFailures, ACopyThatFailsAnywhereKeepsEveryFileWhole)
{
    InShell("", [&] {
        const auto contents = [&](const std::u16string& path) {
            const std::string typed = Run((u"type " + path).c_str());
            return Status == EFI_SUCCESS ? typed : "";
        };
        Run(u"echo the only copy >a fs0:\\f.txt");
        Run(u"echo the old copy >a fs0:\\g.txt");
        const std::string source = contents(u"fs0:\\f.txt");
        const std::string old = contents(u"fs0:\\g.txt");
        // Only the names: the listing wraps, and its times move on.
        const auto names = [&] {
            std::string listing = Run(u"ls fs0:\\");
            std::string names;
            for (const char* name : {"s.nsh", "f.txt", "g.txt", "h.txt", "~"})
                names += listing.find(name) == std::string::npos ? "" : name;
            return names;
        };
        const std::string listing = names();
        const size_t blocks = HeapBlocks.size();
        for (const std::u16string destination : {u"fs0:\\g.txt", u"fs0:\\h.txt"}) {
            const std::string before = contents(destination);
            for (standin::board::Fault* fault : {&AllocationFault, &WriteFault}) {
                bool struck = true;
                for (size_t count = 0; struck; count++) {
                    struck = Strikes(*fault, count,
                                     [&] { Run((u"cp -q fs0:\\f.txt " + destination).c_str()); });
                    const EFI_STATUS copied = Status;

                    ASSERT_EQ(contents(u"fs0:\\f.txt"), source) << count;
                    ASSERT_EQ(contents(destination), copied == EFI_SUCCESS ? source : before)
                        << count;
                    if (before.empty())
                        Run((u"rm -q " + destination).c_str());
                    else
                        Run((u"echo the old copy >a " + destination).c_str());
                    ASSERT_EQ(names(), listing) << count;
                }
            }
        }
        EXPECT_LE(HeapBlocks.size(), blocks);
    });
}

// Running out of memory while a file is opened says nothing about whether it is there.
TEST_F(ShellFailures, AFileIsFoundOrMemoryRanOut)
{
    InShell("", [&] {
        for (const char16_t* name : {u"s.nsh", u"fs0:\\s.nsh"}) {
            bool struck = true;
            for (size_t count = 0; struck; count++) {
                SHELL_FILE_HANDLE file = nullptr;
                EFI_STATUS status = EFI_SUCCESS;
                struck = Strikes(AllocationFault, count, [&] {
                    status = Shell()->OpenFileByName(name, &file, EFI_FILE_MODE_READ);
                });
                if (file)
                    Shell()->CloseFile(file);
                EXPECT_NE(status, EFI_NOT_FOUND) << count;
            }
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

// The debug commands, each while every one of its allocations fails in turn.
TEST_F(ShellFailures, DebugCommandsLeakNothingWithoutMemory)
{
    const char16_t* lines[] = {
        u"dmpstore -all",
        u"dmpstore -all -sfo",
        u"dmpstore -all -s saved",
        u"dmpstore -all -l saved",
        u"setvar X -bs =0x1234 =Sab =L1 =--Pci(1,2)",
        u"setvar X",
        u"comp s.nsh saved",
        u"eficompress saved z",
        u"efidecompress z y",
        u"dmem -verbose",
        u"dblk fs0",
        u"mode",
        u"sermode",
        u"memmap -sfo",
    };
    InShell("@echo -off\necho x\n", [&] {
        for (const char16_t* line : lines) {
            Run(line);
            const size_t blocks = HeapBlocks.size();
            Sweep(AllocationFault, [&] { Run(line); });
            EXPECT_LE(HeapBlocks.size(), blocks) << Narrow(line).View();
        }
    });
}

// Without the CPU I/O protocol or a root bridge, only the port routines are left, and they have no
// 64-bit access.
TEST_F(ShellFailures, DevicesWithoutAWayToThem)
{
    InShell("", [&] {
        const std::string failed =
            "mm: Problem accessing the data using Protocol - PciRootBridgeIo\n";
        for (const char16_t* line : {u"mm 80 -io -w 8 -n", u"mm 80 1 -io -w 8"}) {
            EXPECT_EQ(Run(line), failed);
            EXPECT_EQ(Status, EFI_DEVICE_ERROR);
        }
        EXPECT_EQ(Run(u"mm 80 -io -w 4 -n"), "IO  0x0000000000000080 : 0xFFFFFFFF\n");
        EXPECT_EQ(Status, EFI_SUCCESS);
        EXPECT_EQ(Run(u"mm 0 -pci -n"), "mm: Protocol - PciRootBridgeIo not found.\n");
        EXPECT_EQ(Status, EFI_NOT_FOUND);
        EXPECT_EQ(Run(u"dmem 0 10 -mmio"), "dmem: Protocol - PciRootBridgeIo not found.\n");
        EXPECT_EQ(Status, EFI_NOT_FOUND);
    });
}

// Wherever the disk or the memory fails or a CTRL-C comes in a save, the file is the old one or a
// whole new one, and a save that the disk failed says so.
TEST_F(ShellFailures, ASaveOfVariablesThatFailsOrIsCancelledAnywhereKeepsTheOldFile)
{
    enum class CUT : uint8_t { Write, Memory, Break };
    const auto strikes = [&](CUT cut, size_t count, FunctionRef<void()> work) {
        if (cut == CUT::Break)
            return BreakStrikes(Shell()->ExecutionBreak, count, work);
        return Strikes(cut == CUT::Write ? WriteFault : AllocationFault, count, work);
    };
    for (const char16_t* name : {u"A1", u"A2", u"A3"})
        WriteVariable(name, gGlobalVariableGuid, kNonVolatile, BytesOf(name[1]));
    InShell("", [&] {
        const auto contents = [&] {
            const std::string typed = Run(u"type saved");
            return Status == EFI_SUCCESS ? typed : "";
        };
        Run(u"dmpstore A? -s saved");
        const std::string whole = contents();
        Run(u"echo old >a saved");
        const std::string old = contents();
        for (const CUT cut : {CUT::Write, CUT::Memory, CUT::Break}) {
            bool struck = true;
            for (size_t count = 0; struck; count++) {
                std::string printed;
                struck = strikes(cut, count, [&] { printed = Run(u"dmpstore A? -s saved"); });
                const EFI_STATUS saved = Status;
                const bool nothingFound = printed.find("No matching") != std::string::npos;

                // Without the memory to read one variable, the others are saved.
                if (cut != CUT::Memory || saved == EFI_SUCCESS || saved == EFI_OUT_OF_RESOURCES)
                    ASSERT_EQ(contents(), saved == EFI_SUCCESS ? whole : old) << count << printed;
                if (saved != EFI_SUCCESS && cut == CUT::Write)
                    ASSERT_NE(printed.find("dmpstore: "), std::string::npos) << count << printed;
                // A CTRL-C before the first variable leaves none found.
                if (saved != EFI_SUCCESS && cut == CUT::Break)
                    ASSERT_EQ(saved, nothingFound ? EFI_NOT_FOUND : EFI_ABORTED) << count;
                ASSERT_EQ(Run(u"ls").find("saved~"), std::string::npos) << count;
                Run(u"echo old >a saved");
            }
        }
    });
}

// A delete that the flash refuses does not stop the others, and is the command's result.
TEST_F(ShellFailures, DmpstoreReportsARefusedDelete)
{
    for (const char16_t* name : {u"A1", u"A2"})
        WriteVariable(name, gGlobalVariableGuid, kNonVolatile, BytesOf(name[1]));
    InShell("", [&] {
        WriteFault.After(0);
        const std::string output = Run(u"dmpstore -d A?");
        WriteFault.Never();
        EXPECT_EQ(output,
                  "Delete variable '8BE4DF61-93CA-11D2-AA0D-00E098032B8C:A2': Device Error\n"
                  "Delete variable '8BE4DF61-93CA-11D2-AA0D-00E098032B8C:A1': Success\n");
        EXPECT_EQ(Status, EFI_DEVICE_ERROR);
        EXPECT_TRUE(Run(u"dmpstore A?").starts_with("Variable NV+RT+BS 'EFIGlobalVariable:A2'"));
    });
}

} // namespace
