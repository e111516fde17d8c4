// bcfg: what a command line asks for, and the operations that carry it out.
#pragma once

#include "bootmanager/options/option_order.h"
#include "shell/commands/frame/command.h"
#include "shell/commands/standard/install1/messages.h"

namespace shell::install1 {

extern const COMMAND kBcfg;

struct BCFG_TARGET {
    const char16_t* Word;
    boot::LOAD_OPTION_KIND Kind;
    const char16_t* OrderName;
};

// What an option is to point to.
enum class PATH_SOURCE { None, File, FileOnPartition, Handle };

struct BCFG_REQUEST {
    const BCFG_TARGET& Target;
    boot::OptionOrder Order;

    // Within the order, except that a new option may be asked for anywhere behind its end.
    size_t Position = 0;
    size_t NewPosition = 0;

    PATH_SOURCE Source = PATH_SOURCE::None;
    const char16_t* FileName = nullptr;
    uint64_t HandleNumber = 0;
    const char16_t* Description = nullptr;

    bool IsForBoot() const { return Target.Kind == boot::OptionKindBoot; }
    boot::LoadOptionVariableName NameAt(size_t position) const
    {
        return {Target.Kind, Order[position]};
    }
};

// Each reports its own failures.
EFI_STATUS DumpOptions(const Call& call, BCFG_REQUEST& request);
EFI_STATUS AddOption(const Call& call, BCFG_REQUEST& request);
EFI_STATUS RemoveOption(const Call& call, BCFG_REQUEST& request);
EFI_STATUS MoveOption(const Call& call, BCFG_REQUEST& request);
EFI_STATUS ModifyOption(const Call& call, BCFG_REQUEST& request);
EFI_STATUS ApplyOptionText(const Call& call, BCFG_REQUEST& request);

// Whether a global variable of that name may be created without replacing one.
bool VariableIsAbsent(const char16_t* name);

} // namespace shell::install1
