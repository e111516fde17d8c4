// Running scripts, the request to leave a script or the shell, and the echo switch.
#pragma once

#include "base/list.h"
#include "base/pool_string.h"

namespace shell {

// What a `for` line remembers between its passes.
struct FOR_LOOP_STATE {
    WideString VariableName; // "%a"
    bool RemoveAtEnd;        // the variable did not exist before the loop

    // A counting loop.
    int64_t Current;
    int64_t End;
    int64_t Step; // 0 in a loop over items

    Array<WideString> Items;
    size_t Cursor; // the next item
};

struct SCRIPT_LINE_RECORD {
    LINK_NODE Link;
    size_t LineNumber; // in the file, from 1
    WideString Text;
    PoolPtr<FOR_LOOP_STATE> Data;
    bool Reset; // the runner came here from the line before, not by a jump
};

struct LOOP_VARIABLE {
    WideString Name; // as it stands in a line: "%a"
    WideString Value;
};

struct SCRIPT_FILE_RECORD {
    WideString ScriptName;
    Array<WideString> Argv; // the script's name first
    OwningList<&SCRIPT_LINE_RECORD::Link> Lines;
    SCRIPT_LINE_RECORD* CurrentLine = nullptr; // running, or to run next; null behind the last
    Array<LOOP_VARIABLE> LoopVariables;
};

// The script goes on as if it had just run `line`.
void MovePast(SCRIPT_FILE_RECORD& script, const SCRIPT_LINE_RECORD& line);

// Makes a script the active one until the scope ends.
class [[nodiscard]] ScriptScope {
public:
    explicit ScriptScope(SCRIPT_FILE_RECORD& script);
    ScriptScope(const ScriptScope&) = delete;
    ~ScriptScope();

private:
    SCRIPT_FILE_RECORD* caller_;
};

// Null when no script runs.
SCRIPT_FILE_RECORD* ActiveScript();

// Makes the request when there is none, and withdraws it when there is one.
void ToggleExitRequest(bool scriptOnly, uint64_t exitCode);
bool ExitWasRequested();
bool ExitLeavesScriptOnly();
uint64_t RequestedExitCode();

bool ScriptEchoIsOn();
void SetScriptEcho(bool on);

} // namespace shell
