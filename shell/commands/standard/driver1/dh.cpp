// dh: shows handles with their protocols, and turns protocol names into GUIDs and back.
#include "base/parse.h"
#include "shell/commands/standard/driver1/commands.h"
#include "shell/commands/standard/driver1/handle_relations.h"
#include "shell/support/collation.h"
#include "shell/support/protocol_names.h"

namespace shell::driver1 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {
    {u"-p", OptionKindValue}, {u"-d"}, {u"-v"}, {u"-verbose"}, {u"-sfo"}, {u"-l", OptionKindValue},
};

struct STYLE {
    const char* Language;
    bool Verbose;
    bool Sfo;
    std::optional<HandleDatabase> DriverModel;
};

Result<EFI_GUID> GuidFromText(WideView text)
{
    TRY(Require(text.size() == kGuidTextLength, EFI_UNSUPPORTED));
    return WideTextToGuid(text);
}

void AppendDetails(WideString& text, EFI_HANDLE handle, const EFI_GUID& guid, bool verbose,
                   WideView separator)
{
    if (verbose)
        AppendFormat(text, "(%%H%p%%N)", ProtocolOn<void>(handle, guid));
    const WideString description = DescribeProtocolOnHandle(handle, guid, verbose);
    if (description && verbose)
        text.Append(separator).Append(description);
    else if (description)
        AppendFormat(text, "(%s)", description);
}

// Each protocol is followed by the separator.
Result<WideString> ProtocolListText(EFI_HANDLE handle, const STYLE& style, WideView separator)
{
    WideString text;
    for (const EFI_GUID* guid : ProtocolsOn(handle).ValueOr({})) {
        const WideString name = ProtocolNameOfGuid(*guid, style.Language);
        text.Append(u"%H").Append(name ? name.View() : Format("%g", guid).View()).Append(u"%N");
        if (!style.Sfo)
            AppendDetails(text, handle, *guid, style.Verbose, separator);
        text.Append(separator);
    }
    return Allocated(std::move(text));
}

EFI_STATUS DisplayHandle(EFI_HANDLE handle, const STYLE& style, bool multiple)
{
    const size_t number = HandleToNumber(handle);
    const bool lineByLine = style.Verbose && !multiple;
    const WideString protocols = TRY(ProtocolListText(handle, style,
                                                      style.Sfo    ? u";"
                                                      : lineByLine ? u"\r\n"
                                                                   : u" "));
    if (style.Sfo)
        Print(Msg::HandleSfo, multiple ? u"HandlesInfo" : u"HandleInfo", u"DriverName",
              u"ControllerName", number, u"DevPath", protocols);
    else if (lineByLine)
        Print(Msg::OneHandleVerbose, number, handle, protocols);
    else
        Print(multiple ? Msg::HandleRow : Msg::OneHandle, number, protocols);
    return style.DriverModel ? DisplayDriverModelHandle(*style.DriverModel, handle, style.Language)
                             : EFI_SUCCESS;
}

void PrintHeading(const EFI_GUID* protocol, const char* language)
{
    if (!protocol)
        Print(Msg::DumpHeading);
    else if (const WideString name = ProtocolNameOfGuid(*protocol, language))
        Print(Msg::DumpHeadingByName, name);
    else
        Print(Msg::DumpHeadingByGuid, protocol);
}

EFI_STATUS DisplayHandlesByProtocol(const EFI_GUID* protocol, const STYLE& style)
{
    if (!style.Sfo)
        PrintHeading(protocol, style.Language);
    for (EFI_HANDLE handle : HandleArrayFor(protocol))
        TRY(UnlessBroken(DisplayHandle(handle, style, true)));
    return EFI_SUCCESS;
}

EFI_STATUS DisplayHandlesByProtocolName(const char16_t* text, const STYLE& style)
{
    Result<EFI_GUID> guid = GuidFromText(text);
    if (!guid)
        guid = ProtocolGuidOfName(text, style.Language);
    if (guid)
        return DisplayHandlesByProtocol(&*guid, style);
    Print(Msg::UnknownProtocolName, text);
    return EFI_NOT_FOUND;
}

void DecodeGuid(const EFI_GUID& guid, const char* language)
{
    if (const WideString name = ProtocolNameOfGuid(guid, language))
        Print(Msg::NameAndGuid, name, guid);
    else
        Print(Msg::UnknownProtocolGuid, guid);
}

// Without a text, every protocol that has a name.
EFI_STATUS DecodeProtocolNames(const char16_t* text, const char* language)
{
    if (!text) {
        const Array<EFI_GUID> guids = TRY(CopyKnownProtocolGuids());
        for (const EFI_GUID& guid : guids)
            DecodeGuid(guid, language);
    } else if (const Result<EFI_GUID> typed = GuidFromText(text)) {
        DecodeGuid(*typed, language);
    } else if (const Result<EFI_GUID> named = ProtocolGuidOfName(text, language)) {
        Print(Msg::NameAndGuid, text, *named);
    } else {
        Print(Msg::UnknownProtocolName, text);
    }
    return EFI_SUCCESS;
}

EFI_STATUS Dh(const Call& call)
{
    const NarrowString language = TRY(LanguageOption(call));
    STYLE style = {
        .Language = language.IsEmpty() ? "en-us" : language.CStr(),
        .Verbose = call.FlagPresent(u"-v") || call.FlagPresent(u"-verbose"),
        .Sfo = call.FlagPresent(u"-sfo"),
    };
    if (call.FlagPresent(u"-d") && !style.Sfo)
        style.DriverModel = TRY(CaptureHandles(call));

    if (call.Operand(0) && !NamesEqual(call.Operand(0), u"decode")) {
        if (call.FlagPresent(u"-p"))
            return call.TooManyArguments();
        EFI_HANDLE handle = TRY(HandleOperand(call, 0));
        return DisplayHandle(handle, style, false);
    }

    const char16_t* protocol = TRY(call.CheckedFlagValue(u"-p"));
    if (call.Operand(0))
        return DecodeProtocolNames(protocol, style.Language);
    return protocol ? DisplayHandlesByProtocolName(protocol, style)
                    : DisplayHandlesByProtocol(nullptr, style);
}

} // namespace

const COMMAND kDh = {
    .Name = u"dh",
    .Help = Msg::DhHelp,
    .Options = kOptions,
    .MostOperands = 1,
    .Run = Dh,
};

} // namespace shell::driver1
