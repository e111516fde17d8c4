// IFR, the encoding of forms: a run of opcodes, of which some open a scope that END closes.
#pragma once

#include "uefi/hii_package.h"

using EFI_QUESTION_ID = uint16_t;
using EFI_FORM_ID = uint16_t;
using EFI_VARSTORE_ID = uint16_t;

// The class of the form sets that configure devices and the platform.
inline constexpr EFI_GUID gHiiPlatformSetupFormSetGuid =
    "93039971-8545-4b04-b45e-32eb8326040e"_guid;

enum EFI_IFR_OP : uint8_t {
    EFI_IFR_FORM_OP = 0x01,
    EFI_IFR_SUBTITLE_OP = 0x02,
    EFI_IFR_TEXT_OP = 0x03,
    EFI_IFR_ONE_OF_OP = 0x05,
    EFI_IFR_CHECKBOX_OP = 0x06,
    EFI_IFR_NUMERIC_OP = 0x07,
    EFI_IFR_PASSWORD_OP = 0x08,
    EFI_IFR_ONE_OF_OPTION_OP = 0x09,
    EFI_IFR_SUPPRESS_IF_OP = 0x0A,
    EFI_IFR_ACTION_OP = 0x0C,
    EFI_IFR_FORM_SET_OP = 0x0E,
    EFI_IFR_REF_OP = 0x0F,
    EFI_IFR_EQ_ID_VAL_OP = 0x12,
    EFI_IFR_AND_OP = 0x15,
    EFI_IFR_OR_OP = 0x16,
    EFI_IFR_NOT_OP = 0x17,
    EFI_IFR_GRAY_OUT_IF_OP = 0x19,
    EFI_IFR_STRING_OP = 0x1C,
    EFI_IFR_ORDERED_LIST_OP = 0x23,
    EFI_IFR_VARSTORE_OP = 0x24,
    EFI_IFR_END_OP = 0x29,
    EFI_IFR_TRUE_OP = 0x46,
    EFI_IFR_FALSE_OP = 0x47,
    EFI_IFR_DEFAULT_OP = 0x5B,
    EFI_IFR_DEFAULTSTORE_OP = 0x5C,
    EFI_IFR_FORM_MAP_OP = 0x5D,
    EFI_IFR_GUID_OP = 0x5F,
};

// The four sizes of a number are also its width in the flags of a numeric or a one-of.
enum EFI_IFR_TYPE : uint8_t {
    EFI_IFR_TYPE_NUM_SIZE_8,
    EFI_IFR_TYPE_NUM_SIZE_16,
    EFI_IFR_TYPE_NUM_SIZE_32,
    EFI_IFR_TYPE_NUM_SIZE_64,
    EFI_IFR_TYPE_BOOLEAN,
    EFI_IFR_TYPE_TIME,
    EFI_IFR_TYPE_DATE,
    EFI_IFR_TYPE_STRING,
    EFI_IFR_TYPE_OTHER,
    EFI_IFR_TYPE_UNDEFINED,
    EFI_IFR_TYPE_ACTION,
    EFI_IFR_TYPE_BUFFER,
    EFI_IFR_TYPE_REF,
};

struct [[gnu::packed]] EFI_HII_REF {
    EFI_QUESTION_ID QuestionId;
    EFI_FORM_ID FormId;
    EFI_GUID FormSetGuid;
    EFI_STRING_ID DevicePath;
};

union [[gnu::packed]] EFI_IFR_TYPE_VALUE {
    uint64_t u64;
    uint32_t u32;
    uint16_t u16;
    uint8_t u8;
    bool b;
    EFI_STRING_ID string;
    EFI_HII_REF ref;
};
static_assert(sizeof(EFI_IFR_TYPE_VALUE) == 22);

constexpr uint8_t EFI_IFR_LENGTH_MASK = 0x7F;
constexpr uint8_t EFI_IFR_SCOPE = 0x80;

// Every opcode begins so. The structures below describe what follows.
struct [[gnu::packed]] EFI_IFR_OP_HEADER {
    EFI_IFR_OP OpCode;
    uint8_t LengthAndScope; // the length counts this header
};

constexpr uint8_t EFI_IFR_FLAG_READ_ONLY = 0x01;
constexpr uint8_t EFI_IFR_FLAG_CALLBACK = 0x04;
constexpr uint8_t EFI_IFR_FLAG_RESET_REQUIRED = 0x10;

struct [[gnu::packed]] EFI_IFR_STATEMENT_HEADER {
    EFI_STRING_ID Prompt;
    EFI_STRING_ID Help;
};

struct [[gnu::packed]] EFI_IFR_QUESTION_HEADER {
    EFI_IFR_STATEMENT_HEADER Header;
    EFI_QUESTION_ID QuestionId;
    EFI_VARSTORE_ID VarStoreId; // 0: the question has no store
    uint16_t VarOffset;
    uint8_t Flags;
};
static_assert(sizeof(EFI_IFR_QUESTION_HEADER) == 11);

constexpr uint8_t EFI_IFR_FORM_SET_CLASS_COUNT = 0x03;

// Then a byte of flags with the number of class GUIDs, and those. The oldest form sets lack both.
struct [[gnu::packed]] EFI_IFR_FORM_SET {
    EFI_GUID Guid;
    EFI_STRING_ID FormSetTitle;
    EFI_STRING_ID Help;
};

// Then the store's name in ASCII.
struct [[gnu::packed]] EFI_IFR_VARSTORE {
    EFI_GUID Guid;
    EFI_VARSTORE_ID VarStoreId;
    uint16_t Size;
};

struct [[gnu::packed]] EFI_IFR_FORM {
    EFI_FORM_ID FormId;
    EFI_STRING_ID FormTitle;
};

struct [[gnu::packed]] EFI_IFR_SUBTITLE {
    EFI_IFR_STATEMENT_HEADER Statement;
    uint8_t Flags;
};

struct [[gnu::packed]] EFI_IFR_TEXT {
    EFI_IFR_STATEMENT_HEADER Statement;
    EFI_STRING_ID TextTwo;
};

struct [[gnu::packed]] EFI_IFR_ACTION {
    EFI_IFR_QUESTION_HEADER Question;
    EFI_STRING_ID QuestionConfig;
};

// The opcode may end after any member from FormId on.
struct [[gnu::packed]] EFI_IFR_REF {
    EFI_IFR_QUESTION_HEADER Question;
    EFI_FORM_ID FormId;
    EFI_QUESTION_ID QuestionId;
    EFI_GUID FormSetId;
    EFI_STRING_ID DevicePath;
};
static_assert(sizeof(EFI_IFR_REF) == 33);

constexpr uint8_t EFI_IFR_CHECKBOX_DEFAULT = 0x01;

struct [[gnu::packed]] EFI_IFR_CHECKBOX {
    EFI_IFR_QUESTION_HEADER Question;
    uint8_t Flags;
};

constexpr uint8_t EFI_IFR_NUMERIC_SIZE = 0x03;
constexpr uint8_t EFI_IFR_DISPLAY = 0x30;
constexpr uint8_t EFI_IFR_DISPLAY_UINT_DEC = 0x10;
constexpr uint8_t EFI_IFR_DISPLAY_UINT_HEX = 0x20;

// Also a one-of. Then the minimum, the maximum and the step, each as wide as the value.
struct [[gnu::packed]] EFI_IFR_NUMERIC {
    EFI_IFR_QUESTION_HEADER Question;
    uint8_t Flags;
};

// Sizes count characters.
struct [[gnu::packed]] EFI_IFR_STRING {
    EFI_IFR_QUESTION_HEADER Question;
    uint8_t MinSize;
    uint8_t MaxSize;
    uint8_t Flags;
};

struct [[gnu::packed]] EFI_IFR_PASSWORD {
    EFI_IFR_QUESTION_HEADER Question;
    uint16_t MinSize;
    uint16_t MaxSize;
};

struct [[gnu::packed]] EFI_IFR_ORDERED_LIST {
    EFI_IFR_QUESTION_HEADER Question;
    uint8_t MaxContainers;
    uint8_t Flags;
};

constexpr uint8_t EFI_IFR_OPTION_DEFAULT = 0x10;
constexpr uint8_t EFI_IFR_OPTION_DEFAULT_MFG = 0x20;

// Then the value.
struct [[gnu::packed]] EFI_IFR_ONE_OF_OPTION {
    EFI_STRING_ID Option;
    uint8_t Flags;
    EFI_IFR_TYPE Type;
};

constexpr uint16_t EFI_HII_DEFAULT_CLASS_STANDARD = 0;

// Then the value.
struct [[gnu::packed]] EFI_IFR_DEFAULT {
    uint16_t DefaultId;
    EFI_IFR_TYPE Type;
};

struct [[gnu::packed]] EFI_IFR_EQ_ID_VAL {
    EFI_QUESTION_ID QuestionId;
    uint16_t Value;
};

// The GUID opcodes that mark places in a form and put banners on it.
inline constexpr EFI_GUID gIfrExtensionGuid = "0f0b1735-87a0-4193-b266-538c38af48ce"_guid;

enum class IFR_EXTENSION : uint8_t { Label, Banner, Class = 3, Subclass };
enum class BANNER_ALIGNMENT : uint8_t { Left, Center, Right };

struct [[gnu::packed]] IFR_LABEL {
    EFI_GUID Guid = gIfrExtensionGuid;
    IFR_EXTENSION Extension = IFR_EXTENSION::Label;
    uint16_t Number;
};
static_assert(sizeof(IFR_LABEL) == 19);

struct [[gnu::packed]] IFR_BANNER {
    EFI_GUID Guid;
    IFR_EXTENSION Extension;
    EFI_STRING_ID Title;
    uint16_t LineNumber; // from 1
    BANNER_ALIGNMENT Alignment;
};
