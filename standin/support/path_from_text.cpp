#include "base/byte_reader.h"
#include "standin/support/node_forms.h"
#include "standin/support/path_text.h"
#include "standin/support/path_utilities.h"

namespace standin::support {
namespace {

// The text up to the first of the separators that stands outside parentheses.
WideView FirstItem(WideView text, WideView separators)
{
    size_t depth = 0;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '(')
            depth++;
        else if (text[i] == ')' && depth > 0)
            depth--;
        else if (depth == 0 && separators.find(text[i]) != WideView::npos)
            return text.substr(0, i);
    }
    return text;
}

bool ParseArguments(WideView arguments, const NODE_FORM& form, NodeBytes& node)
{
    for (const FIELD& field : form.Fields) {
        const WideView argument =
            field.Codec->TakesTheRest ? std::exchange(arguments, {}) : TakeField(arguments, ',');
        if (!field.Codec->Parse(argument.empty() ? field.Default : argument, node, field))
            return false;
    }
    return arguments.empty();
}

bool ParseForm(WideView arguments, const NODE_FORM& form, NodeBytes& node)
{
    if (!node.Resize(form.Kind.FixedSize))
        return false;
    WriteAt(node.Span(), 0, PATH{form.Kind.Type.value_or(0), form.Kind.SubType.value_or(0), 0});
    CopyBytes(node.Span().subspan(form.Implied.Offset), form.Implied.Span());
    return ParseArguments(arguments, form, node);
}

bool ParseFileName(WideView name, NodeBytes& node)
{
    return node.AppendAll(BytesOf(DpHeaderOf<FILE_PATH_DEVICE_PATH>())) &&
           node.AppendAll(BytesOf(name)) && node.AppendAll(BytesOf(u'\0'));
}

// A text that does not begin with a form's name and a parenthesis is a file's name.
bool ParseNode(WideView text, NodeBytes& node)
{
    const size_t open = text.find('(');
    const auto form = std::ranges::find(kNodeForms, text.substr(0, open), &NODE_FORM::Name);
    const bool parsed =
        open == WideView::npos || form == kNodeForms.end()
            ? ParseFileName(text, node)
            : text.ends_with(')') &&
                  ParseForm(text.substr(open + 1, text.size() - open - 2), *form, node);
    if (!parsed || node.Size() > UINT16_MAX)
        return false;
    OverlayAt<PATH>(node.Span())->Length = node.Size();
    return true;
}

// An end node in the middle would cut the path short.
bool AppendNodeFromText(WideView text, Array<uint8_t>& path)
{
    NodeBytes node;
    return ParseNode(text, node) && ReadAt<PATH>(node.Span())->Type != END_DEVICE_PATH &&
           path.AppendAll(node.Span());
}

PATH* TextToNode(const char16_t* text)
{
    NodeBytes node;
    if (!text || text[0] == 0 || !ParseNode(text, node))
        return nullptr;
    return reinterpret_cast<PATH*>(node.Release());
}

PATH* TextToPath(const char16_t* text)
{
    if (!text)
        return nullptr;

    Array<uint8_t> path;
    for (WideView rest = text; !rest.empty();) {
        const WideView item = FirstItem(rest, u"/,");
        rest.remove_prefix(item.size());
        if (!item.empty() && !AppendNodeFromText(item, path))
            return nullptr;
        if (rest.starts_with(',') && !path.AppendAll(BytesOf(kEndOfInstance)))
            return nullptr;
        rest.remove_prefix(rest.empty() ? 0 : 1);
    }
    if (!path.AppendAll(BytesOf(kEndOfPath)) || !DpFromBytes(path.Span()))
        return nullptr;
    return reinterpret_cast<PATH*>(path.Release());
}

} // namespace

constinit EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL gFromText = {
    .ConvertTextToDeviceNode = TextToNode,
    .ConvertTextToDevicePath = TextToPath,
};

} // namespace standin::support
