// The store of the form set: everything that the user can change before it is committed.
#pragma once

#include "uefi/types.h"

namespace maintenance {

// Of options, consoles and terminals the store has room for this many. The rest cannot be edited.
constexpr size_t kMaxEntries = 100;
constexpr uint32_t kNoBootNext = 0x10000;

// A question made at run time that answers a field of the store has this plus the field's offset.
constexpr size_t kFirstFieldQuestion = 0x1200;

enum OPTION_LIST { kBootList, kDriverList, kOptionLists };
enum CONSOLE { kConsoleIn, kConsoleOut, kConsoleError, kConsoles };
enum COM_FIELD {
    kBaudRate,
    kDataBits,
    kStopBits,
    kParity,
    kTerminalType,
    kFlowControl,
    kComFields
};

struct BMM_FORM_DATA {
    uint16_t Timeout; // seconds
    uint8_t Reserved1[2];
    uint32_t BootNext; // an index of the boot option menu
    uint8_t Reserved2[10];

    char16_t HandleDescription[100];
    char16_t HandleOptionalData[100];
    uint8_t HandleActive;
    uint8_t HandleForceReconnect;
    uint8_t Reserved3[106];

    uint8_t ConsoleChecks[kConsoles][kMaxEntries]; // the devices, then the terminals
    uint8_t Reserved4[2];
    uint32_t Order[kOptionLists][kMaxEntries]; // option numbers plus one; 0 ends the list
    uint8_t Delete[kOptionLists][kMaxEntries];
    uint8_t Reserved5[200];
    uint8_t Com[kComFields][kMaxEntries]; // for each terminal, an index of the setting's choices
    uint8_t Reserved6[32];
    uint16_t ConsoleOutMode;

    char16_t BootDescription[100];
    char16_t BootOptionalData[127];
    char16_t DriverDescription[100];
    char16_t DriverOptionalData[127];
    uint8_t Reserved7[3];
    uint8_t ForceReconnect;
    uint8_t Reserved8[2];
};
static_assert(sizeof(BMM_FORM_DATA) == 3576);
static_assert(offsetof(BMM_FORM_DATA, ConsoleChecks) == 0x20E);
static_assert(offsetof(BMM_FORM_DATA, Com) == 0x7EC);
static_assert(offsetof(BMM_FORM_DATA, ForceReconnect) == 0xDF5);

// Where a part of the store lies in it.
struct FIELD {
    size_t Offset;
    size_t Size;

    constexpr FIELD Element(size_t index, size_t count) const
    {
        return {Offset + index * (Size / count), Size / count};
    }
};

#define FIELD_OF(member) (FIELD{offsetof(BMM_FORM_DATA, member), sizeof(BMM_FORM_DATA::member)})

constexpr FIELD OrderField(OPTION_LIST list)
{
    return FIELD_OF(Order).Element(list, kOptionLists);
}

constexpr FIELD DeleteField(OPTION_LIST list)
{
    return FIELD_OF(Delete).Element(list, kOptionLists);
}

constexpr FIELD ConsoleField(CONSOLE console)
{
    return FIELD_OF(ConsoleChecks).Element(console, kConsoles);
}

constexpr FIELD ComField(COM_FIELD field)
{
    return FIELD_OF(Com).Element(field, kComFields);
}

} // namespace maintenance
