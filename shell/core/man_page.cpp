#include "shell/core/man_page.h"

#include "shell/core/command_line.h"

namespace shell {
namespace {

constexpr size_t kMaxLineLength = 511;
constexpr WideView kHeaderTag = u".TH";
constexpr WideView kSectionTag = u".SH";
constexpr WideView kBlanks = u" \t";

WideView TakeLine(WideView& page)
{
    const WideView line = TakeField(page, u'\n');
    return line.substr(0, std::min(line.find_last_not_of(u'\r') + 1, kMaxLineLength));
}

// What follows the tag of a header, from the page's name on. Empty for any other line.
WideView ParseManHeaderLine(WideView line)
{
    line.remove_prefix(std::min(line.find_first_not_of(kBlanks), line.size()));
    if (!line.starts_with(kHeaderTag) || line.find_first_of(kBlanks) != kHeaderTag.size())
        return {};
    return line.substr(std::min(line.find_first_not_of(kBlanks, kHeaderTag.size()), line.size()));
}

// Moves `page` behind its first header, whose name may be a leading part of the command's.
bool FindManPageHeader(WideView& page, WideView command)
{
    command.remove_prefix(command.find_last_of(u"\\/:") + 1);
    while (!page.empty()) {
        const WideView header = ParseManHeaderLine(TakeLine(page));
        if (header.empty())
            continue;
        const size_t length = header.find_first_of(kBlanks);
        return length != WideView::npos &&
               WideCompareUpper(header.substr(0, length), command.substr(0, length)) == 0;
    }
    return false;
}

bool IsListed(WideView section, WideView list)
{
    while (!list.empty()) {
        if (TrimBlanks(TakeField(list, u',')) == section)
            return true;
    }
    return false;
}

} // namespace

Result<WideString> ExtractManSections(WideView page, WideView command,
                                      std::optional<WideView> sections)
{
    if (!FindManPageHeader(page, command))
        return EFI_NOT_FOUND;

    WideString text;
    bool selected = false;
    while (!page.empty() && !page.starts_with(kHeaderTag)) {
        const WideView line = TakeLine(page);
        if (line.starts_with(kSectionTag))
            selected =
                !sections || IsListed(TrimBlanks(line.substr(kSectionTag.size())), *sections);
        else if (selected && !line.starts_with(kCommentStart))
            text.Append(line).Append(u"\r\n");
    }
    if (text && text.IsEmpty())
        return EFI_NOT_FOUND;
    return Allocated(std::move(text));
}

} // namespace shell
