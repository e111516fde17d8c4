// bcfg -opt: gives an option its optional data, from a text or a file, or a hot key.
#include <limits>

#include "base/byte_reader.h"
#include "base/checksum.h"
#include "base/dxe/variable.h"
#include "shell/commands/standard/install1/bcfg.h"
#include "shell/core/command_line.h"
#include "shell/support/file_list.h"
#include "shell/support/number_text.h"

namespace shell::install1 {
namespace {

constexpr const char16_t* kPositionArgument = u"Option Index";
constexpr size_t kMostKeys = UINT32_MAX >> EFI_KEY_OPTION::kKeyCountShift;

EFI_STATUS SetOptionalData(const Call& call, const char16_t* name, Bytes data)
{
    const Result<PoolArray<uint8_t>> old = ReadGlobalVariableAlloc(name);
    if (!old)
        return call.Refuse(Msg::CannotSet, name);
    const std::optional<boot::LOAD_OPTION_VIEW> option = boot::SplitLoadOptionVariable(*old);
    if (!option)
        return call.Refuse(Msg::VariableCorrupt, name);

    const Bytes kept = Bytes(*old).first(old->Size() - option->OptionalData.size());
    Array<uint8_t> contents;
    if (!contents.AppendAll(kept) || !contents.AppendAll(data) ||
        IsError(WriteVariable(name, gGlobalVariableGuid, kNonVolatile, contents)))
        return call.Refuse(Msg::CannotSet, name);
    return EFI_SUCCESS;
}

EFI_STATUS SetDataFromQuotedText(const Call& call, const char16_t* name, WideView quoted)
{
    if (quoted.find(kQuote, 1) != quoted.size() - 1)
        return call.InvalidArgument(quoted);
    const WideString text(quoted.substr(1, quoted.size() - 2));
    if (!text)
        return call.Fail(EFI_OUT_OF_RESOURCES, Msg::AllocationFailed);
    return SetOptionalData(call, name, text.TerminatedBytes());
}

EFI_STATUS SetDataFromFile(const Call& call, const char16_t* name, WideView fileName)
{
    if (IsError(AnyFileMatches(fileName)))
        return call.Refuse(Msg::FileNotFound, fileName);
    const Result<ShellFile> file = OpenFileByPathName(fileName);
    if (!file || IsDirectoryByInfo(*file) == EFI_SUCCESS)
        return call.Refuse(Msg::CannotSet, name);
    const Result<PoolArray<uint8_t>> data = ReadWholeFile(*file);
    if (data.Status() == EFI_OUT_OF_RESOURCES)
        return call.OutOfMemory();
    return data ? SetOptionalData(call, name, *data) : call.Refuse(Msg::CannotSet, name);
}

// Takes a number off the front of `text`. Unless it may be the last, something must follow it.
template <typename NUMBER>
Result<NUMBER> TakeNumber(const Call& call, WideView& text, bool mayBeLast)
{
    const WideView whole = text;
    const Result<uint64_t> number = ConvertNumberText(TakeField(text, u' '));
    text = SkipBlanks(text);
    if (!number || whole.starts_with(u'-') || *number > std::numeric_limits<NUMBER>::max() ||
        (text.empty() && !mayBeLast))
        return call.InvalidArgument(whole);
    return static_cast<NUMBER>(*number);
}

// 0 for an option that cannot be read.
Result<uint32_t> ComputeBootOptionCrc(const char16_t* name)
{
    const Result<PoolArray<uint8_t>> contents = ReadGlobalVariableAlloc(name);
    TRY(Allocated(contents.Status() != EFI_OUT_OF_RESOURCES));
    return contents ? Crc32(*contents) : 0;
}

EFI_STATUS StoreKeyOption(const Call& call, Bytes contents)
{
    for (size_t number = 0; number <= UINT16_MAX; number++) {
        char16_t name[std::size("Key####")];
        WideFormat(name, "Key%04x", number);
        if (!VariableIsAbsent(name))
            continue;
        const EFI_STATUS status = WriteVariable(name, gGlobalVariableGuid, kNonVolatile, contents);
        return IsError(status) ? call.Refuse(Msg::CannotSet, name) : EFI_SUCCESS;
    }
    return call.Refuse(Msg::NoFreeKeyNumber);
}

// `numbers` is the key data, then a scan code and a character for each key that it counts.
EFI_STATUS AddHotKey(const Call& call, const BCFG_REQUEST& request, WideView numbers)
{
    if (!request.IsForBoot())
        return call.Refuse(Msg::HotKeyNeedsBoot);
    const uint32_t keyData = TRY(TakeNumber<uint32_t>(call, numbers, false));
    const Result<uint32_t> crc = ComputeBootOptionCrc(request.NameAt(request.Position));
    if (!crc)
        return call.InvalidArgument(kPositionArgument);

    uint8_t contents[sizeof(EFI_KEY_OPTION) + kMostKeys * sizeof(EFI_INPUT_KEY)];
    ByteWriter writer(contents);
    writer.Write(EFI_KEY_OPTION{keyData, *crc, request.Order[request.Position]});
    for (size_t i = 0; i < keyData >> EFI_KEY_OPTION::kKeyCountShift; i++) {
        const uint16_t scanCode = TRY(TakeNumber<uint16_t>(call, numbers, false));
        const uint16_t character = TRY(TakeNumber<uint16_t>(call, numbers, true));
        writer.Write(EFI_INPUT_KEY{scanCode, character});
    }
    return StoreKeyOption(call, writer.Written());
}

} // namespace

EFI_STATUS ApplyOptionText(const Call& call, BCFG_REQUEST& request)
{
    WideView text = SkipBlanks(call.FlagValue(u"-opt"));
    const Result<uint64_t> position = ConvertNumberText(TakeField(text, u' '), {.Hex = true});
    text = SkipBlanks(text);
    if (!position || *position >= request.Order.Size() || text.empty())
        return call.InvalidArgument(kPositionArgument);
    request.Position = *position;

    if (text.starts_with(kQuote))
        return SetDataFromQuotedText(call, request.NameAt(*position), text);
    if (text.find(u' ') != WideView::npos)
        return AddHotKey(call, request, text);
    return SetDataFromFile(call, request.NameAt(*position), text);
}

} // namespace shell::install1
