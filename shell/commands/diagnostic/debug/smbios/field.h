// The rows in which the layout of each SMBIOS structure is written down.
#pragma once

#include "shell/commands/diagnostic/debug/smbios/interpreters.h"
#include "shell/commands/diagnostic/debug/smbios/structure.h"

namespace shell::debug1 {

constexpr uint8_t kByte = 1, kWord = 2, kDword = 4, kQword = 8;

// A row is shown only if its bytes lie in the structure's formatted area.
struct FIELD {
    enum KIND : uint8_t { Text, TextOrNull, Decimal, Hex, Dump, Message, Coded, Since, Special };

    KIND Kind;
    uint8_t Offset = 0;
    uint8_t Size = 0;
    uint16_t Version = 0;
    MESSAGE_ID Lead; // printed first, with the value as its argument
    const char* Name = nullptr;
    const CODE_TABLE* Table = nullptr;
    void (*Interpret)(uint64_t field) = nullptr;
    void (*Decode)(const SMBIOS_STRUCTURE& structure) = nullptr;
};
using Fields = std::initializer_list<FIELD>;

// Offsets count from `base`.
void DisplayFields(const SMBIOS_STRUCTURE& structure, Fields fields, size_t base = 0);

namespace field {

constexpr FIELD Named(FIELD::KIND kind, uint8_t offset, uint8_t size, const char* name)
{
    return {.Kind = kind, .Offset = offset, .Size = size, .Name = name};
}

// An absent string is empty for the first, and "<null string>" for the second.
constexpr FIELD Text(uint8_t offset, const char* name)
{
    return Named(FIELD::Text, offset, kByte, name);
}
constexpr FIELD TextOrNull(uint8_t offset, const char* name)
{
    return Named(FIELD::TextOrNull, offset, kByte, name);
}

constexpr FIELD Decimal(uint8_t offset, uint8_t size, const char* name)
{
    return Named(FIELD::Decimal, offset, size, name);
}
constexpr FIELD Hex(uint8_t offset, uint8_t size, const char* name)
{
    return Named(FIELD::Hex, offset, size, name);
}
constexpr FIELD Dump(uint8_t offset, uint8_t size, const char* name)
{
    return Named(FIELD::Dump, offset, size, name);
}

constexpr FIELD Message(uint8_t offset, uint8_t size, Msg text)
{
    return {.Kind = FIELD::Message, .Offset = offset, .Size = size, .Lead = text};
}

constexpr FIELD Coded(uint8_t offset, uint8_t size, const CODE_TABLE& table, MESSAGE_ID lead = {})
{
    return {.Kind = FIELD::Coded, .Offset = offset, .Size = size, .Lead = lead, .Table = &table};
}
constexpr FIELD Coded(uint8_t offset, uint8_t size, void (*interpret)(uint64_t),
                      MESSAGE_ID lead = {})
{
    return {
        .Kind = FIELD::Coded, .Offset = offset, .Size = size, .Lead = lead, .Interpret = interpret};
}

// The rows behind this one need a table of that version.
constexpr FIELD Since(uint8_t major, uint8_t minor)
{
    return {.Kind = FIELD::Since, .Version = SmbiosVersion(major, minor)};
}

// For what depends on other fields.
constexpr FIELD Special(uint8_t offset, uint8_t size, void (*decode)(const SMBIOS_STRUCTURE&))
{
    return {.Kind = FIELD::Special, .Offset = offset, .Size = size, .Decode = decode};
}

} // namespace field

void DumpField(const char* name, Bytes bytes);

} // namespace shell::debug1
