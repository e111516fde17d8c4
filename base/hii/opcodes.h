// Making the rows of a form at run time, and putting them between two of its labels.
//
//     IFR_OPCODE_BUFFER rows;
//     for (const DISK& disk : disks)
//         AppendIfrCheckbox(rows, {.Id = disk.Question, .Prompt = disk.Text, .Help = Msg::Remove});
//     return RewriteFormSection(handle, &gFormSetGuid, Section::Disks, rows);
#pragma once

#include "base/hii/strings.h"
#include "uefi/ifr.h"

// After a failure it tests false and takes nothing more, so a run of appends needs one check.
struct IFR_OPCODE_BUFFER {
    Array<uint8_t> Data;
    bool Failed = false;

    explicit operator bool() const { return !Failed; }
};

// A text of the form's package list: `Msg::Name`, or an id that StoreHiiString gave.
struct IFR_TEXT {
    EFI_STRING_ID Id = 0;

    constexpr IFR_TEXT() = default;
    constexpr IFR_TEXT(EFI_STRING_ID id) : Id(id) {}
    constexpr IFR_TEXT(StringName auto name) : Id(StringId(name)) {}
};

// What all questions have. An id or an offset beyond 16 bits fails the buffer.
struct IFR_QUESTION {
    size_t Id = 0;
    IFR_TEXT Prompt;
    IFR_TEXT Help;
    uint8_t Flags = 0;         // EFI_IFR_FLAG_*
    EFI_VARSTORE_ID Store = 0; // 0: the answer goes only to the callback
    size_t Offset = 0;
};

struct IFR_OPTION {
    IFR_TEXT Text;
    EFI_IFR_TYPE Type = EFI_IFR_TYPE_NUM_SIZE_8;
    uint64_t Value = 0;
    bool Default = false;
};

struct IFR_NUMBER {
    EFI_IFR_TYPE Type = EFI_IFR_TYPE_NUM_SIZE_8;
    uint8_t Display = 0; // EFI_IFR_DISPLAY_*
    uint64_t Minimum = 0;
    uint64_t Maximum = 0;
    uint64_t Step = 0;
};

// In characters.
struct IFR_LENGTH {
    uint8_t Minimum = 0;
    uint8_t Maximum = 0;
};

// Where a goto leads. Form 0 is a form set's first.
struct IFR_TARGET {
    EFI_FORM_ID Form = 0;
    EFI_QUESTION_ID Question = 0;
    const EFI_GUID* FormSet = nullptr;
    EFI_STRING_ID DevicePath = 0; // holds the DriverPathTextOfPackageList
};

enum class IFR_SCOPE : bool { None, Open };

void AppendIfrBytes(IFR_OPCODE_BUFFER& buffer, Bytes bytes);
void AppendIfrBuffer(IFR_OPCODE_BUFFER& buffer, const IFR_OPCODE_BUFFER& other);

// `body` is what follows the opcode's header.
void AppendIfrOpcode(IFR_OPCODE_BUFFER& buffer, EFI_IFR_OP code, Bytes body = {},
                     IFR_SCOPE scope = IFR_SCOPE::None);

void AppendIfrEnd(IFR_OPCODE_BUFFER& buffer);
void AppendIfrLabel(IFR_OPCODE_BUFFER& buffer, uint16_t number);

// An open scope groups the rows up to AppendIfrEnd.
void AppendIfrSubtitle(IFR_OPCODE_BUFFER& buffer, IFR_TEXT text, IFR_SCOPE scope = IFR_SCOPE::None);
void AppendIfrText(IFR_OPCODE_BUFFER& buffer, IFR_TEXT prompt, IFR_TEXT help,
                   IFR_TEXT textTwo = {});

void AppendIfrAction(IFR_OPCODE_BUFFER& buffer, const IFR_QUESTION& question);
void AppendIfrGoto(IFR_OPCODE_BUFFER& buffer, const IFR_QUESTION& question, EFI_FORM_ID form);
void AppendIfrGotoExtended(IFR_OPCODE_BUFFER& buffer, const IFR_QUESTION& question,
                           const IFR_TARGET& target);
void AppendIfrCheckbox(IFR_OPCODE_BUFFER& buffer, const IFR_QUESTION& question,
                       bool onByDefault = false);
void AppendIfrNumeric(IFR_OPCODE_BUFFER& buffer, const IFR_QUESTION& question,
                      const IFR_NUMBER& number);
void AppendIfrString(IFR_OPCODE_BUFFER& buffer, const IFR_QUESTION& question, IFR_LENGTH length);

// Options are gathered in a buffer of their own, for one of the two questions below.
void AppendIfrOneOfOption(IFR_OPCODE_BUFFER& options, const IFR_OPTION& option);
void AppendIfrOneOf(IFR_OPCODE_BUFFER& buffer, const IFR_QUESTION& question, EFI_IFR_TYPE type,
                    const IFR_OPCODE_BUFFER& options);
void AppendIfrOrderedList(IFR_OPCODE_BUFFER& buffer, const IFR_QUESTION& question,
                          uint8_t maxEntries, const IFR_OPCODE_BUFFER& options);

// A part of a form that is filled at run time. A form file's `section` declares one.
struct FORM_SECTION {
    EFI_FORM_ID Form;
    uint16_t StartLabel;
    std::optional<uint16_t> EndLabel; // without one, rows are inserted and none are removed
};

// A null `formSet` stands for any. EFI_NOT_FOUND when no such form has the labels.
EFI_STATUS RewriteFormSection(EFI_HII_HANDLE handle, const EFI_GUID* formSet,
                              const FORM_SECTION& section, const IFR_OPCODE_BUFFER& rows);
