#include "base/hii/opcodes.h"

#include "base/hii/package_reader.h"

namespace {

EFI_IFR_QUESTION_HEADER HeaderOf(IFR_OPCODE_BUFFER& buffer, const IFR_QUESTION& question)
{
    if (question.Id > UINT16_MAX || question.Offset > UINT16_MAX)
        buffer.Failed = true;
    return {{question.Prompt.Id, question.Help.Id},
            static_cast<EFI_QUESTION_ID>(question.Id),
            question.Store,
            static_cast<uint16_t>(question.Offset),
            question.Flags};
}

// An opcode whose fixed part is followed by values of one type.
void AppendWithValues(IFR_OPCODE_BUFFER& buffer, EFI_IFR_OP code, Bytes fixed, EFI_IFR_TYPE type,
                      std::initializer_list<uint64_t> values, IFR_SCOPE scope = IFR_SCOPE::None)
{
    uint8_t body[EFI_IFR_LENGTH_MASK];
    ByteWriter writer(body);
    writer.Write(fixed);
    for (const uint64_t& value : values)
        writer.Write(BytesOf(value).first(IfrValueWidth(type)));
    AppendIfrOpcode(buffer, code, writer.Written(), scope);
}

// The shortest form of a goto that holds all of its target.
size_t RefSizeFor(const IFR_TARGET& target)
{
    if (target.DevicePath != 0)
        return sizeof(EFI_IFR_REF);
    if (target.FormSet)
        return offsetof(EFI_IFR_REF, DevicePath);
    return target.Question != 0 ? offsetof(EFI_IFR_REF, FormSetId)
                                : offsetof(EFI_IFR_REF, QuestionId);
}

} // namespace

void AppendIfrBytes(IFR_OPCODE_BUFFER& buffer, Bytes bytes)
{
    buffer.Failed = buffer.Failed || !buffer.Data.AppendAll(bytes);
}

void AppendIfrBuffer(IFR_OPCODE_BUFFER& buffer, const IFR_OPCODE_BUFFER& other)
{
    buffer.Failed = buffer.Failed || other.Failed;
    AppendIfrBytes(buffer, other.Data.Span());
}

void AppendIfrOpcode(IFR_OPCODE_BUFFER& buffer, EFI_IFR_OP code, Bytes body, IFR_SCOPE scope)
{
    const size_t length = sizeof(EFI_IFR_OP_HEADER) + body.size();
    if (length > EFI_IFR_LENGTH_MASK)
        buffer.Failed = true;
    const uint8_t lengthAndScope = length | (scope == IFR_SCOPE::Open ? EFI_IFR_SCOPE : 0);
    AppendIfrBytes(buffer, BytesOf(EFI_IFR_OP_HEADER{code, lengthAndScope}));
    AppendIfrBytes(buffer, body);
}

void AppendIfrEnd(IFR_OPCODE_BUFFER& buffer)
{
    AppendIfrOpcode(buffer, EFI_IFR_END_OP);
}

void AppendIfrLabel(IFR_OPCODE_BUFFER& buffer, uint16_t number)
{
    AppendIfrOpcode(buffer, EFI_IFR_GUID_OP, BytesOf(IFR_LABEL{.Number = number}));
}

void AppendIfrSubtitle(IFR_OPCODE_BUFFER& buffer, IFR_TEXT text, IFR_SCOPE scope)
{
    const EFI_IFR_SUBTITLE subtitle = {.Statement = {.Prompt = text.Id}};
    AppendIfrOpcode(buffer, EFI_IFR_SUBTITLE_OP, BytesOf(subtitle), scope);
}

void AppendIfrText(IFR_OPCODE_BUFFER& buffer, IFR_TEXT prompt, IFR_TEXT help, IFR_TEXT textTwo)
{
    const EFI_IFR_TEXT text = {{prompt.Id, help.Id}, textTwo.Id};
    AppendIfrOpcode(buffer, EFI_IFR_TEXT_OP, BytesOf(text));
}

void AppendIfrAction(IFR_OPCODE_BUFFER& buffer, const IFR_QUESTION& question)
{
    const EFI_IFR_ACTION action = {HeaderOf(buffer, question)};
    AppendIfrOpcode(buffer, EFI_IFR_ACTION_OP, BytesOf(action));
}

void AppendIfrGoto(IFR_OPCODE_BUFFER& buffer, const IFR_QUESTION& question, EFI_FORM_ID form)
{
    AppendIfrGotoExtended(buffer, question, {.Form = form});
}

void AppendIfrGotoExtended(IFR_OPCODE_BUFFER& buffer, const IFR_QUESTION& question,
                           const IFR_TARGET& target)
{
    const EFI_IFR_REF ref = {HeaderOf(buffer, question), target.Form, target.Question,
                             target.FormSet ? *target.FormSet : EFI_GUID{}, target.DevicePath};
    AppendIfrOpcode(buffer, EFI_IFR_REF_OP, BytesOf(ref).first(RefSizeFor(target)));
}

void AppendIfrCheckbox(IFR_OPCODE_BUFFER& buffer, const IFR_QUESTION& question, bool onByDefault)
{
    const uint8_t flags = onByDefault ? EFI_IFR_CHECKBOX_DEFAULT : 0;
    const EFI_IFR_CHECKBOX checkbox = {HeaderOf(buffer, question), flags};
    AppendIfrOpcode(buffer, EFI_IFR_CHECKBOX_OP, BytesOf(checkbox));
}

void AppendIfrNumeric(IFR_OPCODE_BUFFER& buffer, const IFR_QUESTION& question,
                      const IFR_NUMBER& number)
{
    const uint8_t flags = number.Type | number.Display;
    const EFI_IFR_NUMERIC numeric = {HeaderOf(buffer, question), flags};
    AppendWithValues(buffer, EFI_IFR_NUMERIC_OP, BytesOf(numeric), number.Type,
                     {number.Minimum, number.Maximum, number.Step});
}

void AppendIfrString(IFR_OPCODE_BUFFER& buffer, const IFR_QUESTION& question, IFR_LENGTH length)
{
    const EFI_IFR_STRING string = {HeaderOf(buffer, question), length.Minimum, length.Maximum};
    AppendIfrOpcode(buffer, EFI_IFR_STRING_OP, BytesOf(string));
}

void AppendIfrOneOfOption(IFR_OPCODE_BUFFER& options, const IFR_OPTION& option)
{
    const uint8_t flags = option.Default ? EFI_IFR_OPTION_DEFAULT : 0;
    const EFI_IFR_ONE_OF_OPTION fixed = {option.Text.Id, flags, option.Type};
    AppendWithValues(options, EFI_IFR_ONE_OF_OPTION_OP, BytesOf(fixed), option.Type,
                     {option.Value});
}

void AppendIfrOneOf(IFR_OPCODE_BUFFER& buffer, const IFR_QUESTION& question, EFI_IFR_TYPE type,
                    const IFR_OPCODE_BUFFER& options)
{
    const EFI_IFR_NUMERIC oneOf = {HeaderOf(buffer, question), type};
    AppendWithValues(buffer, EFI_IFR_ONE_OF_OP, BytesOf(oneOf), type, {0, 0, 0}, IFR_SCOPE::Open);
    AppendIfrBuffer(buffer, options);
    AppendIfrEnd(buffer);
}

void AppendIfrOrderedList(IFR_OPCODE_BUFFER& buffer, const IFR_QUESTION& question,
                          uint8_t maxEntries, const IFR_OPCODE_BUFFER& options)
{
    const EFI_IFR_ORDERED_LIST list = {HeaderOf(buffer, question), maxEntries};
    AppendIfrOpcode(buffer, EFI_IFR_ORDERED_LIST_OP, BytesOf(list), IFR_SCOPE::Open);
    AppendIfrBuffer(buffer, options);
    AppendIfrEnd(buffer);
}
