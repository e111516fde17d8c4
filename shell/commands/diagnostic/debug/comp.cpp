// comp: compares two files and shows the stretches where they differ.
#include "shell/commands/diagnostic/debug/commands.h"
#include "shell/support/collation.h"
#include "shell/support/file_search.h"
#include "shell/support/number_text.h"
#include "shell/support/shell_file.h"

namespace shell::debug1 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {{u"-n", OptionKindValue}, {u"-s", OptionKindValue}};
constexpr uint64_t kDefaultDifferences = 10;
constexpr uint64_t kDefaultDataSize = 4;
constexpr size_t kFileBufferSize = 4096;

// Nothing stands for a byte behind a file's end, which differs from every real one.
using MaybeByte = std::optional<uint8_t>;

// One of the two files.
struct SIDE {
    WideString Name;
    ShellFile File;
    uint64_t Size;
    PoolArray<uint8_t> Buffer;
    Bytes Unread;
    Array<uint8_t> Difference;

    EFI_STATUS Refill()
    {
        if (Unread.empty())
            Unread = TRY(LibReadFile(File, Buffer));
        return EFI_SUCCESS;
    }

    MaybeByte Take()
    {
        if (Unread.empty())
            return std::nullopt;
        return std::exchange(Unread, Unread.subspan(1)).front();
    }

    // The room for a whole difference is reserved beforehand.
    void Keep(MaybeByte byte) { (void)(byte && Difference.Append(*byte)); }

    MaybeByte Kept(size_t index) const
    {
        return index < Difference.Size() ? MaybeByte(Difference[index]) : std::nullopt;
    }
};

void PrintDifferenceLine(const SIDE& side, WideView label, uint64_t position, size_t dataSize)
{
    PrintData(u"%s: %s\r\n  %08x:", label, side.Name, position);
    WideString characters;
    for (const uint8_t byte : side.Difference) {
        Print(u" %02x", byte);
        characters.Append(byte >= ' ' && byte <= '~' ? byte : u'.');
    }
    if (side.Difference.Size() < dataSize)
        Print(Msg::EndOfFile);
    WriteToStandardOutput(Concat(u"    *", characters, u"*\r\n"));
}

class Comparison {
public:
    Comparison(SIDE& first, SIDE& second, size_t dataSize)
        : first_(first), second_(second), dataSize_(dataSize)
    {}

    // The number of differences shown.
    Result<uint64_t> Run(const Call& call, uint64_t limit)
    {
        while (count_ < limit && state_ != Finished) {
            for (SIDE* side : {&first_, &second_}) {
                if (IsError(side->Refill()))
                    return call.Fail(EFI_DEVICE_ERROR, Msg::ReadError, side->Name);
            }
            if (!SkipEqualBuffers())
                Step(first_.Take(), second_.Take());
        }
        return count_;
    }

private:
    enum STATE { InSync, InDifference, AfterDifference, Finished };

    bool SkipEqualBuffers()
    {
        if (state_ != InSync || first_.Unread.size() != kFileBufferSize ||
            !BytesEqual(first_.Unread, second_.Unread))
            return false;
        position_ += kFileBufferSize;
        first_.Unread = second_.Unread = {};
        return true;
    }

    void Step(MaybeByte a, MaybeByte b)
    {
        position_++;
        if (state_ == AfterDifference) {
            if (!a || !b)
                state_ = Finished;
            else if (a == b)
                state_ = InSync;
            return;
        }
        if (state_ == InSync) {
            if (a == b) {
                state_ = a ? InSync : Finished;
                return;
            }
            state_ = InDifference;
            differencePosition_ = position_;
        }
        first_.Keep(a);
        second_.Keep(b);
        if (LongerFill() == dataSize_ || (!a && !b)) {
            Print(Msg::Difference, ++count_);
            PrintDifferenceLine(first_, u"File1", differencePosition_, dataSize_);
            PrintDifferenceLine(second_, u"File2", differencePosition_, dataSize_);
            Resynchronise();
        }
    }

    size_t LongerFill() const
    {
        return std::max(first_.Difference.Size(), second_.Difference.Size());
    }

    // The bytes just shown may hold the end of one difference and the start of the next.
    void Resynchronise()
    {
        const size_t shorter = std::min(first_.Difference.Size(), second_.Difference.Size());
        size_t done = 1;
        while (done < shorter && first_.Kept(done) != second_.Kept(done))
            done++;
        if (done >= shorter) {
            state_ = shorter == 0 ? Finished : AfterDifference;
        } else {
            while (done < LongerFill() && first_.Kept(done) == second_.Kept(done))
                done++;
            state_ = done < LongerFill() ? InDifference : InSync;
            differencePosition_ += done;
        }
        for (SIDE* side : {&first_, &second_})
            side->Difference.Remove(0, std::min(done, side->Difference.Size()));
    }

    SIDE& first_;
    SIDE& second_;
    size_t dataSize_;
    STATE state_ = InSync;
    uint64_t position_ = 0;
    uint64_t differencePosition_ = 0;
    uint64_t count_ = 0;
};

Result<SIDE> OpenSide(const Call& call, const char16_t* name)
{
    WideString path = SearchFileAlongPath(name);
    if (!path)
        return call.Fail(EFI_NOT_FOUND, Msg::FileNotFound, name);
    Result<ShellFile> file = OpenFileByPathName(path);
    const Result<uint64_t> size = file ? LibGetFileSize(*file) : file.Status();
    if (!size)
        return call.Fail(EFI_NOT_FOUND, Msg::CannotOpenFile, name);
    return SIDE{.Name = std::move(path), .File = std::move(*file), .Size = *size};
}

Result<uint64_t> CountOfFlag(const Call& call, const char16_t* flag, uint64_t fallback)
{
    const char16_t* text = TRY(call.CheckedFlagValue(flag));
    if (!text)
        return fallback;
    const uint64_t count = ConvertNumberText(text, {.StopAtSpace = true}).ValueOr(0);
    if (count == 0)
        return call.Refuse(Msg::BadValue, text, flag);
    return count;
}

Result<uint64_t> DifferenceLimit(const Call& call)
{
    const char16_t* text = call.FlagValue(u"-n");
    if (text && NamesEqual(text, u"all"))
        return UINT64_MAX;
    return CountOfFlag(call, u"-n", kDefaultDifferences);
}

EFI_STATUS Comp(const Call& call)
{
    // Every argument gets its complaint before any of them ends the command.
    Result<SIDE> first = OpenSide(call, call.Operand(0));
    Result<SIDE> second = OpenSide(call, call.Operand(1));
    const Result<uint64_t> limit = DifferenceLimit(call);
    const Result<uint64_t> shown = CountOfFlag(call, u"-s", kDefaultDataSize);
    TRY(Require(limit && shown, EFI_INVALID_PARAMETER));
    TRY(Require(first && second, EFI_NOT_FOUND));

    const size_t dataSize = std::min(*shown, std::max({first->Size, second->Size, uint64_t{1}}));
    for (SIDE* side : {&*first, &*second}) {
        side->Buffer = PoolArray<uint8_t>::AllocateUncleared(kFileBufferSize);
        if (!side->Buffer || !side->Difference.Reserve(dataSize))
            return call.OutOfMemory();
    }
    const uint64_t differences = TRY(Comparison(*first, *second, dataSize).Run(call, *limit));
    Print(differences == 0 ? Msg::FilesEqual : Msg::FilesDiffer);
    return differences == 0 ? EFI_SUCCESS : ToEfiStatus(SHELL_NOT_EQUAL);
}

} // namespace

const COMMAND kComp = {
    .Name = u"comp",
    .Help = Msg::CompHelp,
    .Options = kOptions,
    .FewestOperands = 2,
    .MostOperands = 2,
    .Run = Comp,
};

} // namespace shell::debug1
