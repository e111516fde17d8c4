#include "shell/commands/diagnostic/debug/smbios/structure.h"

#include <algorithm>

namespace shell::debug1 {

std::optional<SMBIOS_STRUCTURE> SMBIOS_STRUCTURE::At(Bytes table, uint16_t version)
{
    const std::optional<SMBIOS_HEADER> header = ReadAt<SMBIOS_HEADER>(table);
    if (!header || header->Length < sizeof(*header))
        return std::nullopt;
    for (size_t offset = header->Length; const auto pair = ReadAt<uint16_t>(table, offset);
         offset++) {
        if (*pair == 0)
            return SMBIOS_STRUCTURE{*header, table.first(offset + sizeof(*pair)), version};
    }
    // A table may be measured as if its end structure had no strings to end.
    if (header->Type == SMBIOS_TYPE_END_OF_TABLE && header->Length <= table.size())
        return SMBIOS_STRUCTURE{*header, table.first(header->Length), version};
    return std::nullopt;
}

Bytes SMBIOS_STRUCTURE::Part(size_t offset, size_t size) const
{
    const Bytes rest = TailOf(Whole.first(Header.Length), offset);
    return rest.first(std::min(size, rest.size()));
}

uint64_t SMBIOS_STRUCTURE::Number(size_t offset, size_t size) const
{
    uint64_t value = 0;
    if (Has(offset, size))
        CopyBytes(MutableBytesOf(value), Part(offset, size));
    return value;
}

const char* SMBIOS_STRUCTURE::GetSmbiosString(size_t number) const
{
    ByteReader strings(Whole.subspan(Header.Length));
    for (size_t current = 1; current <= number; current++) {
        const std::optional<NarrowView> text = strings.ReadText<char>();
        if (!text || text->empty())
            break;
        if (current == number)
            return text->data();
    }
    return nullptr;
}

} // namespace shell::debug1
