#include "standin/storage/fat/path.h"

namespace standin::storage::fat {

Result<PLACE> FollowPath(Volume& volume, Node& start, WideView path)
{
    PLACE place = {.Base = path.starts_with('\\') ? volume.Root().Share() : start.Share()};
    while (!path.empty()) {
        const WideView element = TakeField(path, '\\');
        if (element.empty())
            continue;
        if (!place.Name.empty())
            place.Base = TRY(place.Base->Child(std::exchange(place.Name, {})));

        if (element == u"..") {
            Node* parent = TRY(Require(place.Base->Parent(), EFI_NOT_FOUND));
            place.Base = parent->Share();
        } else if (element != u".") {
            place.Name = TrimName(element);
            TRY(Require(!place.Name.empty(), EFI_NOT_FOUND));
        }
    }
    return place;
}

} // namespace standin::storage::fat
