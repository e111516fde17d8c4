#include "shell/commands/standard/level1/blocks.h"

#include "shell/commands/standard/level1/messages.h"
#include "shell/core/command_line.h"
#include "shell/support/collation.h"

namespace shell::level1 {
namespace {

WideView FirstWord(const SCRIPT_LINE_RECORD& line)
{
    WideView text = TrimBlanks(line.Text.View());
    return TakeField(text, u' ');
}

SCRIPT_LINE_RECORD* Neighbour(const SCRIPT_FILE_RECORD& script, const SCRIPT_LINE_RECORD& line,
                              DIRECTION direction)
{
    return direction == DIRECTION::Down ? script.Lines.Next(line) : script.Lines.Prev(line);
}

SCRIPT_LINE_RECORD* NextOrFirst(const SCRIPT_FILE_RECORD& script, const SCRIPT_LINE_RECORD& line)
{
    SCRIPT_LINE_RECORD* next = script.Lines.Next(line);
    return next ? next : script.Lines.First();
}

bool IsLabel(WideView word, const WideString& label)
{
    return word.size() == label.Length() && NamesEqual(WideString(word).CStr(), label.CStr());
}

} // namespace

Result<SCRIPT_FILE_RECORD*> RequireScript(const char16_t* keyword)
{
    if (SCRIPT_FILE_RECORD* script = ActiveScript())
        return script;
    Print(Msg::OnlyInScript, keyword);
    return EFI_UNSUPPORTED;
}

SCRIPT_LINE_RECORD* FindPartnerLine(const SCRIPT_FILE_RECORD& script, const BLOCK_SEARCH& search)
{
    size_t depth = 0;
    for (SCRIPT_LINE_RECORD* line = script.CurrentLine;
         (line = Neighbour(script, *line, search.Direction));) {
        const WideView word = FirstWord(*line);
        const bool closes = IsKeyword(word, search.CloseTag);
        if (depth == 0 && (closes || (search.Divider && IsKeyword(word, *search.Divider))))
            return line;
        if (closes)
            depth--;
        else if (IsKeyword(word, search.OpenTag))
            depth++;
    }
    return nullptr;
}

SCRIPT_LINE_RECORD* FindLabelLine(const SCRIPT_FILE_RECORD& script, const WideString& label)
{
    size_t depth = 0;
    for (SCRIPT_LINE_RECORD* line = script.CurrentLine;
         (line = NextOrFirst(script, *line)) != script.CurrentLine;) {
        const WideView word = FirstWord(*line);
        if (depth == 0 && IsLabel(word, label))
            return line;
        if (IsKeyword(word, u"for"))
            depth++;
        else if (depth > 0 && IsKeyword(word, u"endfor"))
            depth--;
    }
    return nullptr;
}

EFI_STATUS NoPartner(const SCRIPT_FILE_RECORD& script, WideView partner, WideView keyword,
                     EFI_STATUS status)
{
    Print(Msg::NoPartner, partner, keyword, script.CurrentLine->LineNumber);
    return status;
}

} // namespace shell::level1
