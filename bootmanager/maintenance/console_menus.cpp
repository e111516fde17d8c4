#include "bootmanager/maintenance/console_menus.h"

#include "base/byte_reader.h"
#include "bootmanager/options/consoles.h"

namespace maintenance {
namespace {

using boot::CONSOLE_KIND;
using boot::PathList;

constexpr struct {
    CONSOLE_KIND InUse;
    CONSOLE_KIND Possible;
} kVariables[kConsoles] = {
    {CONSOLE_KIND::ConIn, CONSOLE_KIND::ConInDev},
    {CONSOLE_KIND::ConOut, CONSOLE_KIND::ConOutDev},
    {CONSOLE_KIND::ErrOut, CONSOLE_KIND::ErrOutDev},
};

EFI_STATUS BuildConsoleMenu(CONSOLE_MENUS& menus, CONSOLE console)
{
    const PathList inUse = TRY(boot::ReadConsoleVariable(kVariables[console].InUse));
    for (const DpOwner& instance : inUse) {
        for (TERMINAL& terminal : menus.Terminals)
            terminal.LearnFrom(instance.get(), console);
    }

    const PathList possible = TRY(boot::ReadConsoleVariable(kVariables[console].Possible));
    for (DpOwner& path : possible) {
        const bool isInUse = boot::PathListContains(inUse, path.get());
        if (!IsTerminalPath(path.get()))
            TRY(Allocated(menus.Devices[console].Append({std::move(path), isInUse})));
    }
    return EFI_SUCCESS;
}

ComAnswers AnswersIn(const BMM_FORM_DATA& data, size_t terminal)
{
    ComAnswers answers = {};
    for (size_t field = 0; field < kComFields; field++)
        answers[field] = data.Com[field][terminal];
    return answers;
}

} // namespace

Result<CONSOLE_MENUS> CONSOLE_MENUS::Build()
{
    CONSOLE_MENUS menus;
    menus.Terminals = TRY(BuildTerminalMenu());

    // Where the variables disagree about a port's settings, the last one holds.
    for (const CONSOLE console : {kConsoleOut, kConsoleIn, kConsoleError}) {
        menus.Known[console] = !IsError(BuildConsoleMenu(menus, console));
        if (menus.Known[console])
            continue;
        menus.Devices[console].Clear();
        for (TERMINAL& terminal : menus.Terminals)
            terminal.InUse[console] = false;
    }
    return menus;
}

void CONSOLE_MENUS::Seed(BMM_FORM_DATA& data) const
{
    for (size_t console = 0; console < kConsoles; console++) {
        ByteWriter checks(data.ConsoleChecks[console]);
        for (const CONSOLE_DEVICE& device : Devices[console])
            checks.Write(device.InUse);
        for (const TERMINAL& terminal : Terminals)
            checks.Write(terminal.InUse[console]);
    }
    for (size_t index = 0; index < std::min(Terminals.Size(), kMaxEntries); index++) {
        const ComAnswers answers = Terminals[index].Answers();
        for (size_t field = 0; field < kComFields; field++)
            data.Com[field][index] = answers[field];
    }
}

EFI_STATUS CONSOLE_MENUS::WriteConsoleVariable(CONSOLE console, const BMM_FORM_DATA& data) const
{
    if (!Known[console])
        return EFI_SUCCESS;
    ByteReader checks(data.ConsoleChecks[console]);
    PathList paths;
    const auto add = [&paths](DpOwner path) {
        return Allocated(path && paths.Append(std::move(path)));
    };

    for (const CONSOLE_DEVICE& device : Devices[console]) {
        if (checks.Read<uint8_t>().value_or(device.InUse))
            TRY(add(DpClone(device.Path.get())));
    }
    for (size_t index = 0; index < Terminals.Size(); index++) {
        const TERMINAL& terminal = Terminals[index];
        const ComAnswers answers =
            index < kMaxEntries ? AnswersIn(data, index) : terminal.Answers();
        if (checks.Read<uint8_t>().value_or(terminal.InUse[console]))
            TRY(add(terminal.PathWith(answers)));
    }
    return boot::WriteConsoleVariable(kVariables[console].InUse, paths);
}

void CONSOLE_MENUS::AdoptLineSettings(const BMM_FORM_DATA& data)
{
    for (size_t index = 0; index < std::min(Terminals.Size(), kMaxEntries); index++)
        Terminals[index].Adopt(AnswersIn(data, index));
}

} // namespace maintenance
