#include "shell/core/script_stack.h"

namespace shell {
namespace {

struct EXIT_REQUEST {
    bool Requested;
    bool ScriptOnly;
    uint64_t Code;
};

constinit SCRIPT_FILE_RECORD* gActiveScript = nullptr;
constinit EXIT_REQUEST gExit = {};
constinit bool gScriptEcho = true;

} // namespace

void MovePast(SCRIPT_FILE_RECORD& script, const SCRIPT_LINE_RECORD& line)
{
    script.CurrentLine = script.Lines.Next(line);
    if (script.CurrentLine)
        script.CurrentLine->Reset = true;
}

ScriptScope::ScriptScope(SCRIPT_FILE_RECORD& script)
    : caller_(std::exchange(gActiveScript, &script))
{}

ScriptScope::~ScriptScope()
{
    gActiveScript = caller_;
}

SCRIPT_FILE_RECORD* ActiveScript()
{
    return gActiveScript;
}

void ToggleExitRequest(bool scriptOnly, uint64_t exitCode)
{
    const bool requested = !gExit.Requested;
    gExit = {requested, requested && scriptOnly, exitCode};
}

bool ExitWasRequested()
{
    return gExit.Requested;
}

bool ExitLeavesScriptOnly()
{
    return gExit.ScriptOnly;
}

uint64_t RequestedExitCode()
{
    return gExit.Code;
}

bool ScriptEchoIsOn()
{
    return gScriptEcho;
}

void SetScriptEcho(bool on)
{
    gScriptEcho = on;
}

} // namespace shell
