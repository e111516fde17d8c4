// map: lists, defines, deletes and rebuilds the names of devices.
#include "shell/commands/standard/level2/mapping_table.h"
#include "shell/core/mappings.h"
#include "shell/support/handle_numbers.h"
#include "uefi/protocol/block_io.h"

namespace shell::level2 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {
    {u"-d", OptionKindValue}, {u"-r"},  {u"-v"}, {u"-c"}, {u"-f"}, {u"-u"},
    {u"-t", OptionKindValue}, {u"-sfo"}};

bool AnyFlagPresent(const Call& call, std::initializer_list<const char16_t*> flags)
{
    return std::any_of(flags.begin(), flags.end(),
                       [&](const char16_t* flag) { return call.FlagPresent(flag); });
}

// Each device loses the first of its names that matches.
EFI_STATUS Delete(const Call& call)
{
    if (AnyFlagPresent(call, {u"-r", u"-c", u"-f", u"-v", u"-u", u"-t"}))
        return call.Refuse(Msg::ParametersConflict);
    const char16_t* pattern = call.FlagValue(u"-d");
    if (!pattern)
        return call.TooFewArguments();
    const Result<PoolArray<EFI_HANDLE>> devices = LocateHandles(gDevicePathProtocolGuid);
    if (!devices)
        return call.Fail(EFI_UNSUPPORTED, Msg::Status, devices.Status());

    bool anyDeleted = false;
    for (EFI_HANDLE device : *devices) {
        if (const Result<WideString> name = MatchingNameOf(device, pattern))
            anyDeleted |= !IsError(gShellProtocol->SetMap(nullptr, name->CStr()));
    }
    return anyDeleted ? EFI_SUCCESS : call.Refuse(Msg::MappingNotFound, pattern);
}

// An empty read lets a driver notice that its medium has changed.
void RefreshBlockMedia()
{
    for (EFI_HANDLE handle : HandlesWith(gBlockIoProtocolGuid)) {
        auto* disk = ProtocolOn<EFI_BLOCK_IO_PROTOCOL>(handle);
        if (disk && !disk->Media->LogicalPartition)
            disk->ReadBlocks(disk, disk->Media->MediaId, 0, 0, nullptr);
    }
}

EFI_STATUS Refresh(const Call& call)
{
    RefreshBlockMedia();
    EFI_STATUS status = call.FlagPresent(u"-r") ? BuildInitialMappings() : EFI_SUCCESS;
    if (!IsError(status) && call.FlagPresent(u"-u"))
        status = MapNewFileSystems();
    return IsError(status) ? call.Fail(EFI_UNSUPPORTED, Msg::Status, status) : EFI_SUCCESS;
}

EFI_STATUS ListMappingsOfTypes(const Call& call, MAPPING_QUERY query, WideView types)
{
    EFI_STATUS result = EFI_SUCCESS;
    for (bool first = true; !types.empty(); first = false) {
        const WideView type = TakeField(types, u',');
        query.Type = type.substr(0, 2);
        const bool known = query.Type == u"cd" || query.Type == u"hd" || query.Type == u"fp";
        KeepFirstFailure(result,
                         known ? ListMappings(call, query, first) : call.InvalidArgument(type));
    }
    return result;
}

EFI_STATUS ListByFlags(const Call& call)
{
    const bool filtered = AnyFlagPresent(call, {u"-c", u"-f", u"-t"});
    const MAPPING_QUERY query = {
        .Verbose = call.FlagPresent(u"-v"),
        .Consistent = !filtered || call.FlagPresent(u"-c"),
        .Normal = !filtered || call.FlagPresent(u"-f"),
        .Name = call.Operand(0),
    };
    if (const WideView types = ViewOf(call.FlagValue(u"-t")); !types.empty())
        return ListMappingsOfTypes(call, query, types);
    if (!query.Consistent && !query.Normal && !query.Name)
        return call.TooFewArguments();
    return ListMappings(call, query);
}

bool MappingNameIsValid(WideView withColon)
{
    const auto isLetterOrDigit = [](char16_t c) {
        return CharIsDecimalDigit(c) || CharIsAsciiLetter(c);
    };
    return withColon.size() > 1 &&
           std::all_of(withColon.begin(), withColon.end() - 1, isLetterOrDigit);
}

EFI_STATUS Define(const Call& call, const char16_t* typedName, const char16_t* target)
{
    EFI_HANDLE handle = TextToHandle(target);
    const bool isMapping = WideView(target).ends_with(u':');
    const DpView device = handle      ? DpOfHandle(handle)
                          : isMapping ? gShellProtocol->GetDevicePathFromMap(target)
                                      : nullptr;
    if (!handle && !device)
        return call.InvalidArgument(target);
    const WideString name = TRY(Allocated(WithColon(typedName)));
    if (!MappingNameIsValid(name))
        return call.InvalidArgument(typedName);
    if (!device || IsError(gShellProtocol->SetMap(device, name.CStr())))
        return call.Fail(EFI_DEVICE_ERROR, Msg::NoMappableTarget, target);
    return ListMappings(call, {.Name = typedName});
}

EFI_STATUS Map(const Call& call)
{
    if (call.FlagPresent(u"-d"))
        return Delete(call);
    if (AnyFlagPresent(call, {u"-r", u"-c", u"-f", u"-u", u"-t"})) {
        TRY(Refresh(call));
        return ListByFlags(call);
    }
    if (call.Operand(1))
        return Define(call, call.Operand(0), call.Operand(1));
    return call.Operand(0) ? ListMappings(call, {.Name = call.Operand(0)}) : ListByFlags(call);
}

} // namespace

const COMMAND kMap = {
    .Name = u"map",
    .Help = Msg::MapHelp,
    .Options = kOptions,
    .MostOperands = 2,
    .Run = Map,
};

} // namespace shell::level2
