#include "base/byte_reader.h"
#include "standin/support/node_forms.h"
#include "standin/support/path_text.h"
#include "standin/support/path_utilities.h"

namespace standin::support {
namespace {

struct STYLE {
    bool DisplayOnly;
    bool AllowShortcuts;
};

bool Describes(const NODE_FORM& form, const PATH& node, STYLE style)
{
    const IMPLIED_BYTES& implied = form.Implied;
    if (form.Kind.Type.value_or(node.Type) != node.Type ||
        form.Kind.SubType.value_or(node.SubType) != node.SubType ||
        node.Length < form.Kind.FixedSize)
        return false;

    // A shortcut has no place for a vendor's data.
    if (implied.IsShortcut && (!style.AllowShortcuts || node.Length != form.Kind.FixedSize))
        return false;
    return BytesEqual(BytesAt(&node, node.Length).subspan(implied.Offset, implied.Size),
                      implied.Span());
}

bool IsShown(const FIELD& field, Bytes node, STYLE style)
{
    if (field.Shown == SHOWN::IfPresent)
        return node.size() > field.Offset;
    return field.Shown == SHOWN::Always || !style.DisplayOnly;
}

void PrintNode(WideString& text, const PATH& node, STYLE style)
{
    const Bytes bytes = BytesAt(&node, node.Length);
    if (DpNodeIs<FILE_PATH_DEVICE_PATH>(&node)) {
        text.Append(TextIn<char16_t>(bytes.subspan(sizeof(node))));
        return;
    }

    const NODE_FORM& form = *std::ranges::find_if(
        kNodeForms, [&](const NODE_FORM& candidate) { return Describes(candidate, node, style); });
    text.Append(form.Name).Append('(');
    for (const FIELD& field : form.Fields) {
        if (IsShown(field, bytes, style))
            field.Codec->Print(text.Append(&field == form.Fields.begin() ? u"" : u","), bytes,
                               field);
    }
    text.Append(')');
}

char16_t* NodeToText(DpView node, bool displayOnly, bool allowShortcuts)
{
    if (!node || node->Length < sizeof(PATH))
        return nullptr;
    WideString text;
    PrintNode(text, *node, {displayOnly, allowShortcuts});
    return text.Release();
}

char16_t* PathToText(DpView path, bool displayOnly, bool allowShortcuts)
{
    if (DpByteSize(path) == 0)
        return nullptr;

    WideString text;
    bool startsInstance = true;
    for (DpView node : DpNodes(path)) {
        if (DpIsEndType(node))
            text.Append(',');
        else
            PrintNode(text.Append(startsInstance ? u"" : u"/"), *node,
                      {displayOnly, allowShortcuts});
        startsInstance = DpIsEndType(node);
    }
    return text.Release();
}

} // namespace

constinit EFI_DEVICE_PATH_TO_TEXT_PROTOCOL gToText = {
    .ConvertDeviceNodeToText = NodeToText,
    .ConvertDevicePathToText = PathToText,
};

} // namespace standin::support
