#include "base/path.h"

#include <algorithm>

namespace {

// The length of "name:" and of the separator behind it, as far as the path has them.
size_t PrefixLength(WideView path)
{
    const size_t colon = path.substr(0, path.find(kPathSeparator)).find(u':');
    const size_t mapping = colon == WideView::npos ? 0 : colon + 1;
    return path.substr(mapping).starts_with(kPathSeparator) ? mapping + 1 : mapping;
}

// Where the last element of `elements`, each of which ends in a separator, begins.
size_t LastElementStart(WideView elements)
{
    return elements.substr(0, elements.size() - 1).rfind(kPathSeparator) + 1;
}

} // namespace

bool PathDropLastElement(WideString& path)
{
    for (size_t cut = path.Length(); cut-- > 1;) {
        if (path[cut - 1] == kPathSeparator ||
            (path[cut - 1] == u':' && path[cut] != kPathSeparator)) {
            path.Truncate(cut);
            return true;
        }
    }
    return false;
}

void PathNormalize(WideString& path)
{
    std::replace(path.begin(), path.end(), u'/', kPathSeparator);
    const size_t prefix = PrefixLength(path);
    const bool rooted = prefix > 0 && path[prefix - 1] == kPathSeparator;

    // The result grows in place, behind the reader. Nothing before `floor` can be taken back.
    size_t end = prefix;
    size_t floor = prefix;
    for (WideView rest = path.View().substr(prefix); !rest.empty();) {
        const size_t before = rest.size();
        const WideView element = TakeField(rest, kPathSeparator);
        const bool here = element == u".";
        const bool up = element == u"..";
        const bool leading = !rooted && before == path.Length() - prefix;
        if (element.empty() || (here && !leading) || (up && rooted && end == floor))
            continue;
        if (up && end > floor) {
            end = floor + LastElementStart(path.View().substr(floor, end - floor));
            continue;
        }
        const size_t withSeparator = before - rest.size();
        MoveBytes(path.Data() + end, element.data(), withSeparator * sizeof(char16_t));
        end += withSeparator;
        floor = here || up ? end : floor;
    }
    path.Truncate(end);
}
