#include "shell/core/completion.h"

#include "shell/core/command_line.h"
#include "shell/core/protocol_file_lists.h"
#include "shell/core/protocol_paths.h"
#include "shell/support/file_list.h"
#include "shell/support/text_edit.h"

namespace shell {

Result<COMPLETION> CompleteFileName(WideView line)
{
    COMPLETION completion = {};
    size_t wordStart = 0;
    bool quoted = false;
    for (size_t at = 0; at < line.size(); at++) {
        if (line[at] == kQuote)
            quoted = !quoted;
        else if (line[at] == u' ' && !quoted)
            completion.Start = wordStart = at + 1;
        else if (line[at] == u':' || line[at] == u'\\')
            completion.Start = at + 1;
    }

    const WideString word = TRY(Allocated(Concat(UnquotedCopy(line.substr(wordStart)), u'*')));
    const WideString pattern = TRY(PathWithMapping(word));
    FileList files;
    TRY(FindFiles(pattern.CStr(), files.HeadPointer()));

    const bool onlyDirectories = WideStartsWithUpper(SkipBlanks(line), u"cd");
    for (const EFI_SHELL_FILE_INFO& file : files) {
        if (IsDotEntry(file) || (onlyDirectories && !IsDirectory(*file.Info)))
            continue;
        WideString name = TRY(Allocated(QuotedIfBlank(file.FileName)));
        TRY(Allocated(completion.Names.Append(std::move(name))));
    }
    TRY(Require(!completion.Names.IsEmpty(), EFI_NOT_FOUND));
    return completion;
}

} // namespace shell
