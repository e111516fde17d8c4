// openinfo: shows who has opened the protocols of a handle, and how.
#include "shell/commands/standard/driver1/commands.h"
#include "shell/support/protocol_names.h"

namespace shell::driver1 {
namespace {

struct OPEN_KIND {
    uint32_t Attributes;
    const char* Name;
};

constexpr OPEN_KIND kOpenKinds[] = {
    {EFI_OPEN_PROTOCOL_BY_HANDLE_PROTOCOL, "HandProt "},
    {EFI_OPEN_PROTOCOL_GET_PROTOCOL, "GetProt  "},
    {EFI_OPEN_PROTOCOL_TEST_PROTOCOL, "TestProt "},
    {EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER, "Child    "},
    {EFI_OPEN_PROTOCOL_BY_DRIVER, "Driver   "},
    {EFI_OPEN_PROTOCOL_EXCLUSIVE, "Exclusive"},
    {EFI_OPEN_PROTOCOL_BY_DRIVER | EFI_OPEN_PROTOCOL_EXCLUSIVE, "DriverEx "},
};

const char* NameOfKind(uint32_t attributes)
{
    for (const OPEN_KIND& kind : kOpenKinds) {
        if (kind.Attributes == attributes)
            return kind.Name;
    }
    return "Unknown  ";
}

void PrintOpen(const EFI_OPEN_PROTOCOL_INFORMATION_ENTRY& open)
{
    const size_t agent = HandleToNumber(open.AgentHandle);
    const WideView driver = ViewOf(agent != 0 ? DriverNameOfHandle(open.AgentHandle) : nullptr);
    const char* kind = NameOfKind(open.Attributes);
    if (const size_t controller = HandleToNumber(open.ControllerHandle))
        Print(Msg::OpenWithController, agent, controller, open.OpenCount, kind, driver);
    else
        Print(Msg::OpenWithoutController, agent, open.OpenCount, kind, driver);
}

EFI_STATUS Openinfo(const Call& call)
{
    EFI_HANDLE handle = TRY(HandleOperand(call, 0));
    Print(Msg::OpenHeading, HandleToNumber(handle), handle);
    const auto protocols = ProtocolsOn(handle);
    if (!protocols)
        return call.Fail(EFI_NOT_FOUND, Msg::HandleNotFound, call.Operand(0));

    for (const EFI_GUID* protocol : *protocols) {
        const WideString name = ProtocolNameOfGuid(*protocol);
        if (!name)
            continue;
        Print(u"%H%s%N\r\n", name);
        for (const auto& open : OpenRecordsOf(handle, *protocol).ValueOr({}))
            PrintOpen(open);
    }
    return EFI_SUCCESS;
}

} // namespace

const COMMAND kOpeninfo = {
    .Name = u"openinfo",
    .Help = Msg::OpeninfoHelp,
    .FewestOperands = 1,
    .MostOperands = 1,
    .Run = Openinfo,
};

} // namespace shell::driver1
