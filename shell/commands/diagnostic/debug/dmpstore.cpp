// dmpstore: shows, deletes, saves and loads UEFI variables.
#include "base/dxe/variable.h"
#include "shell/commands/diagnostic/debug/commands.h"
#include "shell/commands/diagnostic/debug/variable_records.h"
#include "shell/support/collation.h"
#include "shell/support/file_replace.h"
#include "shell/support/hex_dump.h"
#include "shell/support/shell_file.h"

namespace shell::debug1 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {
    {u"-d"},   {u"-l", OptionKindValue},    {u"-s", OptionKindValue},
    {u"-all"}, {u"-guid", OptionKindValue}, {u"-sfo"},
};

// One run of the command.
struct JOB {
    const char16_t* Pattern;        // null matches every name
    std::optional<EFI_GUID> Vendor; // nothing matches every vendor
    bool Sfo;
    SHELL_FILE_HANDLE File;
    bool Found;
    EFI_STATUS WriteFailure; // ends a save, whose file would lack the rest

    bool Matches(const WideString& name, const EFI_GUID& vendor) const
    {
        return (!Vendor || *Vendor == vendor) &&
               (!Pattern || gCollation->MetaiMatch(gCollation, name.CStr(), Pattern));
    }
};

using VARIABLE_ACTION = EFI_STATUS (*)(JOB& job, const VARIABLE_RECORD& variable);

WideString VariableAttributeText(uint32_t attributes)
{
    constexpr std::pair<uint32_t, WideView> kNames[] = {
        {EFI_VARIABLE_NON_VOLATILE, u"NV"},
        {EFI_VARIABLE_RUNTIME_ACCESS, u"RT"},
        {EFI_VARIABLE_RUNTIME_ACCESS | EFI_VARIABLE_BOOTSERVICE_ACCESS, u"BS"},
        {EFI_VARIABLE_HARDWARE_ERROR_RECORD, u"HR"},
        {EFI_VARIABLE_AUTHENTICATED_WRITE_ACCESS, u"AW"},
        {EFI_VARIABLE_TIME_BASED_AUTHENTICATED_WRITE_ACCESS, u"AT"},
    };
    WideString text;
    for (const auto& [bits, name] : kNames) {
        if (attributes & bits)
            text.Append(text.IsEmpty() ? u"" : u"+").Append(name);
    }
    return text.IsEmpty() ? WideString(u"Invalid") : std::move(text);
}

void Announce(Msg message, const auto& vendor, const VARIABLE_RECORD& variable)
{
    PrintData(message, VariableAttributeText(variable.Attributes), vendor, variable.Name,
              variable.Data.size());
}

EFI_STATUS Display(JOB&, const VARIABLE_RECORD& variable)
{
    const char16_t* vendorName = nullptr;
    if (IsError(gShellProtocol->GetGuidName(&variable.Vendor, &vendorName)))
        Announce(Msg::VariableByGuid, variable.Vendor, variable);
    else
        Announce(Msg::VariableByGuidName, vendorName, variable);
    HexDumpToConsole(2, 0, variable.Data);
    return EFI_SUCCESS;
}

// Not through Print, which would cut the record of a large variable short.
EFI_STATUS DisplayAsRecord(JOB&, const VARIABLE_RECORD& variable)
{
    const WideString format = TRY(Allocated(FetchHiiString(Msg::SfoVariable)));
    WideString data;
    if (!AppendHexBytes(data, variable.Data, HEX_LETTERS::Lower))
        return EFI_OUT_OF_RESOURCES;
    WideString record;
    AppendFormat(record, format, variable.Name, variable.Vendor, variable.Attributes,
                 variable.Data.size(), data);
    return record ? WriteToStandardOutput(record) : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS Save(JOB& job, const VARIABLE_RECORD& variable)
{
    Announce(Msg::VariableByGuid, variable.Vendor, variable);
    const PoolArray<uint8_t> record = TRY(EncodeVariableRecord(variable));
    job.WriteFailure = LibWriteFile(job.File, record);
    return job.WriteFailure;
}

EFI_STATUS Delete(JOB& job, const VARIABLE_RECORD& variable)
{
    const EFI_STATUS status =
        WriteVariable(variable.Name.CStr(), variable.Vendor, variable.Attributes, {});
    if (!job.Sfo)
        PrintData(Msg::VariableDeleted, variable.Vendor, variable.Name, status);
    else if (!IsError(status))
        PrintData(Msg::SfoVariableDeleted, variable.Name, variable.Vendor);
    return status;
}

// What the command makes of a failure on one variable.
EFI_STATUS AsResult(EFI_STATUS failure)
{
    return failure == EFI_DEVICE_ERROR || failure == EFI_SECURITY_VIOLATION ? failure
                                                                            : EFI_NOT_READY;
}

EFI_STATUS ActOn(JOB& job, VARIABLE_ACTION act, VARIABLE_NAME& listed)
{
    VARIABLE_RECORD variable = {std::move(listed.Name), listed.Vendor};
    const auto data =
        ReadVariableAlloc(variable.Name.CStr(), variable.Vendor, &variable.Attributes);
    if (data)
        variable.Data = *data;
    else if (act != Delete)
        return data.Status();
    return act(job, variable);
}

// From the firmware's last variable to its first. One that fails does not stop the others, but a
// file that cannot be written does.
EFI_STATUS WalkVariables(JOB& job, VARIABLE_ACTION act)
{
    const Array<VARIABLE_NAME> names = TRY(ListVariables());
    EFI_STATUS result = EFI_SUCCESS;
    for (size_t i = names.Size(); i-- > 0 && !CommandWasBroken() && !IsError(job.WriteFailure);) {
        if (!job.Matches(names[i].Name, names[i].Vendor))
            continue;
        job.Found = true;
        if (const EFI_STATUS status = ActOn(job, act, names[i]); IsError(status))
            result = AsResult(status);
    }
    return UnlessBroken(result);
}

// The whole file is checked before the first variable is set.
EFI_STATUS LoadVariablesFromFile(const Call& call, JOB& job)
{
    const auto contents = ReadWholeFile(job.File);
    const auto variables = contents ? DecodeVariableRecords(*contents) : contents.Status();
    if (variables.Status() == EFI_OUT_OF_RESOURCES)
        return EFI_OUT_OF_RESOURCES;
    if (!variables)
        return call.Fail(EFI_VOLUME_CORRUPTED, Msg::BadFileFormat);

    EFI_STATUS result = EFI_SUCCESS;
    for (const VARIABLE_RECORD& variable : *variables) {
        if (!job.Matches(variable.Name, variable.Vendor))
            continue;
        job.Found = true;
        Announce(Msg::VariableByGuid, variable.Vendor, variable);
        const EFI_STATUS status = WriteVariable(variable.Name.CStr(), variable.Vendor,
                                                variable.Attributes, variable.Data);
        if (IsError(status))
            result = call.Fail(AsResult(status), Msg::VariableNotLoaded, variable.Name, status);
    }
    return result;
}

void ReportNoMatch(const Call& call, const JOB& job)
{
    if (job.Pattern && job.Vendor)
        call.Report(Msg::NoVariableOfBoth, *job.Vendor, job.Pattern);
    else if (job.Pattern && job.Sfo)
        Print(Msg::SfoNoVariableOfName, job.Pattern);
    else if (job.Pattern)
        call.Report(Msg::NoVariableOfName, job.Pattern);
    else if (job.Vendor && job.Sfo)
        Print(Msg::SfoNoVariableOfGuid, *job.Vendor);
    else if (job.Vendor)
        call.Report(Msg::NoVariableOfGuid, *job.Vendor);
    else
        call.Report(job.Sfo ? Msg::SfoNoVariables : Msg::NoVariables);
}

Result<ShellFile> OpenToLoad(const Call& call, const char16_t* name)
{
    Result<ShellFile> file = OpenFileByPathName(name);
    if (!file)
        return call.Refuse(Msg::CannotOpenFile, name);
    const PoolPtr<EFI_FILE_INFO> info = LibGetFileInfo(*file);
    if (!info)
        return call.Fail(EFI_DEVICE_ERROR, Msg::CannotOpenFile, name);
    if (IsDirectory(*info))
        return call.Refuse(Msg::FileIsDirectory, name);
    return file;
}

EFI_STATUS RefuseConflicts(const Call& call)
{
    if (call.FlagPresent(u"-all") && call.FlagPresent(u"-guid"))
        return call.Refuse(Msg::FlagsConflict, u"-all", u"-guid");
    if (call.FlagPresent(u"-l") && call.FlagPresent(u"-s"))
        return call.Refuse(Msg::FlagsConflict, u"-l", u"-s");
    for (const char16_t* flag : {u"-d", u"-sfo"}) {
        if (call.FlagPresent(flag) && (call.FlagPresent(u"-l") || call.FlagPresent(u"-s")))
            return call.Refuse(Msg::FlagsConflict, u"-l or -s", flag);
    }
    return EFI_SUCCESS;
}

// Without an action it loads the job's file.
EFI_STATUS ProcessVariables(const Call& call, JOB& job, VARIABLE_ACTION act)
{
    if (job.Sfo)
        call.Report(Msg::SfoHeader);
    const EFI_STATUS status = act ? WalkVariables(job, act) : LoadVariablesFromFile(call, job);
    if (job.Found)
        return status;
    if (status == EFI_OUT_OF_RESOURCES)
        return call.OutOfMemory();
    ReportNoMatch(call, job);
    return EFI_NOT_FOUND;
}

// A save goes into a spare file that takes the old one's place only once it is whole: a save that
// fails or is broken off leaves the old file as it was, and no part of a new one. A walk without
// the memory to list the variables has written nothing, and a CTRL-C may come after the walk last
// looked for one.
EFI_STATUS SaveVariablesToFile(const Call& call, JOB& job, const char16_t* name)
{
    EFI_STATUS walked = EFI_SUCCESS;
    const auto save = [&](SHELL_FILE_HANDLE file) {
        job.File = file;
        Print(Msg::SavingVariables, name);
        walked = ProcessVariables(call, job, Save);
        if (IsError(job.WriteFailure))
            return job.WriteFailure;
        return walked == EFI_OUT_OF_RESOURCES ? walked : UnlessBroken(EFI_SUCCESS);
    };
    const auto [status, failed] = ReplaceFileSafely(name, save);
    if (!IsError(status))
        return walked;
    if (status == EFI_OUT_OF_RESOURCES) // a walk without memory has said so
        return walked == EFI_OUT_OF_RESOURCES ? walked : call.OutOfMemory();
    switch (failed) {
    case REPLACE_STEP::OldIsDirectory:
        return call.Refuse(Msg::FileIsDirectory, name);
    case REPLACE_STEP::OldStays:
        return call.Refuse(Msg::CannotDeleteFile, name);
    case REPLACE_STEP::CreateSpare:
        return call.Refuse(Msg::CannotOpenFile, name);
    case REPLACE_STEP::WriteSpare:
        if (status == EFI_ABORTED)
            return walked == EFI_NOT_FOUND ? walked : EFI_ABORTED;
        [[fallthrough]];
    case REPLACE_STEP::PutInPlace:
    case REPLACE_STEP::None:
        break;
    }
    return call.Fail(status, Msg::VariablesNotSaved, name, status);
}

EFI_STATUS Dmpstore(const Call& call)
{
    TRY(RefuseConflicts(call));
    TRY(ChooseUnicodeCollation());
    JOB job = {.Pattern = call.Operand(0), .Sfo = call.FlagPresent(u"-sfo")};
    if (!call.FlagPresent(u"-all"))
        job.Vendor = TRY(ChosenVendor(call));

    const char16_t* saveTo = TRY(call.CheckedFlagValue(u"-s"));
    const char16_t* loadFrom = TRY(call.CheckedFlagValue(u"-l"));
    if (saveTo)
        return SaveVariablesToFile(call, job, saveTo);
    if (loadFrom) {
        const ShellFile file = TRY(OpenToLoad(call, loadFrom));
        job.File = file;
        Print(Msg::LoadingVariables, loadFrom);
        return ProcessVariables(call, job, nullptr);
    }
    if (call.FlagPresent(u"-d"))
        return ProcessVariables(call, job, Delete);
    return ProcessVariables(call, job, job.Sfo ? DisplayAsRecord : Display);
}

} // namespace

const COMMAND kDmpstore = {
    .Name = u"dmpstore",
    .Help = Msg::DmpstoreHelp,
    .Options = kOptions,
    .MostOperands = 1,
    .IgnoresHelpFlag = true,
    .Run = Dmpstore,
};

} // namespace shell::debug1
