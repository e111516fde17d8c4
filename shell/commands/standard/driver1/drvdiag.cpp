// drvdiag: lists or runs the self-tests that drivers offer for their controllers.
#include "shell/commands/standard/driver1/commands.h"
#include "uefi/protocol/driver_diagnostics.h"

namespace shell::driver1 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {
    {u"-c"}, {u"-s"}, {u"-e"}, {u"-m"}, {u"-l", OptionKindValue}};

// In the order of EFI_DRIVER_DIAGNOSTIC_TYPE.
constexpr const char16_t* kModeFlags[] = {u"-s", u"-e", u"-m"};

// Without one, the tests are only listed.
using MODE = std::optional<EFI_DRIVER_DIAGNOSTIC_TYPE>;

struct DIAGNOSIS {
    MODE Mode;
    NarrowString Language;
    bool AllChildren;
    TARGET Named;
    HandleDatabase Handles;
    EFI_STATUS LastFailure = EFI_SUCCESS;
};

Result<MODE> ModeOption(const Call& call)
{
    MODE mode;
    for (uint32_t type = 0; type < std::size(kModeFlags); type++) {
        if (!call.FlagPresent(kModeFlags[type]))
            continue;
        if (mode)
            return call.TooManyArguments();
        mode = static_cast<EFI_DRIVER_DIAGNOSTIC_TYPE>(type);
    }
    return mode;
}

// "en-US" asks for the second version and "eng" for the first; no language takes either.
EFI_DRIVER_DIAGNOSTICS_PROTOCOL* DiagnosticsOf(EFI_HANDLE driver, NarrowView language)
{
    const bool tagged = language.size() > 2 && language[2] == '-';
    auto* second =
        ProtocolOn<EFI_DRIVER_DIAGNOSTICS_PROTOCOL>(driver, gDriverDiagnostics2ProtocolGuid);
    if (tagged || (language.empty() && second))
        return second;
    return ProtocolOn<EFI_DRIVER_DIAGNOSTICS_PROTOCOL>(driver, gDriverDiagnosticsProtocolGuid);
}

// A test that fails is noted, and does not end the run.
EFI_STATUS Diagnose(DIAGNOSIS& run, const TARGET& target)
{
    EFI_STATUS status = EFI_UNSUPPORTED;
    if (auto* tests = DiagnosticsOf(target.Driver, run.Language)) {
        const NarrowString language = TRY(Require(
            ChooseDriverLanguage(tests->SupportedLanguages, run.Language.CStr()), EFI_NOT_FOUND));
        EFI_GUID* errorType = nullptr;
        size_t size = 0;
        char16_t* report = nullptr;
        status = tests->RunDiagnostics(tests, target.Controller, target.Child, *run.Mode,
                                       language.CStr(), &errorType, &size, &report);
        const PoolPtr<char16_t> reportOwner(report);
    }
    Print(Msg::ThreeHandleResult, u"DrvDiag", HandleToNumber(target.Driver),
          HandleToNumber(target.Controller), HandleToNumber(target.Child), status);
    if (IsError(status))
        run.LastFailure = status;
    return EFI_SUCCESS;
}

EFI_STATUS VisitController(DIAGNOSIS& run, EFI_HANDLE driver, EFI_HANDLE controller)
{
    HandleList children;
    if (run.AllChildren)
        children = TRY(run.Handles.ChildrenOf(driver, controller));
    if (children.IsEmpty())
        children = TRY(ListOfOne(run.Named.Child));

    for (EFI_HANDLE child : children) {
        if (run.Mode)
            TRY(Diagnose(run, {driver, controller, child}));
        else
            Print(Msg::DiagnosticsRow, HandleToNumber(driver), HandleToNumber(controller),
                  HandleToNumber(child));
    }
    return EFI_SUCCESS;
}

EFI_STATUS VisitDriver(DIAGNOSIS& run, EFI_HANDLE driver)
{
    const HandleList controllers = TRY(run.Named.Controller ? ListOfOne(run.Named.Controller)
                                                            : run.Handles.ControllersOf(driver));
    if (!run.Mode) {
        Print(Msg::DiagnosticsDriver, HandleToNumber(driver));
        controllers.IsEmpty() ? Print(Msg::NoControllers) : Print(u"\r\n");
    }
    for (EFI_HANDLE controller : controllers)
        TRY(VisitController(run, driver, controller));
    return EFI_SUCCESS;
}

EFI_STATUS Drvdiag(const Call& call)
{
    DIAGNOSIS run = {.AllChildren = call.FlagPresent(u"-c")};
    run.Mode = TRY(ModeOption(call));
    run.Language = TRY(LanguageOption(call));
    run.Named = TRY(TargetOperands(call));
    TRY(Require(!(run.AllChildren && run.Named.Child), EFI_INVALID_PARAMETER));
    run.Handles = TRY(CaptureHandles(call));

    const HandleList drivers = TRY(DriversToAsk(
        run.Named.Driver, {&gDriverDiagnosticsProtocolGuid, &gDriverDiagnostics2ProtocolGuid}));
    if (drivers.IsEmpty()) {
        call.Report(Msg::ProtocolNotFound, u"gEfiDriverDiagnosticsProtocolGuid",
                    gDriverDiagnosticsProtocolGuid);
        call.Report(Msg::ProtocolNotFound, u"gEfiDriverDiagnostics2ProtocolGuid",
                    gDriverDiagnostics2ProtocolGuid);
        return EFI_NOT_FOUND;
    }

    if (!run.Mode)
        Print(Msg::DiagnosticsHeading);
    for (EFI_HANDLE driver : drivers)
        TRY(VisitDriver(run, driver));
    return CommandStatusOf(run.LastFailure);
}

} // namespace

const COMMAND kDrvdiag = {
    .Name = u"drvdiag",
    .Help = Msg::DrvdiagHelp,
    .Options = kOptions,
    .MostOperands = 3,
    .Run = Drvdiag,
};

} // namespace shell::driver1
