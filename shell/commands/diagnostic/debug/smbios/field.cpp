#include "shell/commands/diagnostic/debug/smbios/field.h"

#include "shell/support/hex_dump.h"

namespace shell::debug1 {

static void DisplayField(const SMBIOS_STRUCTURE& structure, const FIELD& field, size_t offset)
{
    const uint64_t value = structure.Number(offset, std::min(field.Size, kQword));
    if (field.Lead.Id != 0)
        Print(static_cast<Msg>(field.Lead.Id), value);

    if (field.Kind == FIELD::Text)
        PrintData(u"%a: %a\n", field.Name, structure.TextAt(offset) ?: "");
    else if (field.Kind == FIELD::TextOrNull)
        PrintData(u"%a: %a\n", field.Name, structure.TextAt(offset));
    else if (field.Kind == FIELD::Decimal)
        Print(u"%a: %lu\n", field.Name, value);
    else if (field.Kind == FIELD::Hex)
        Print(u"%a: 0x%lx\n", field.Name, value);
    else if (field.Kind == FIELD::Dump)
        DumpField(field.Name, structure.Part(offset, field.Size));
    else if (field.Table)
        field.Table->Display(value);
    else if (field.Interpret)
        field.Interpret(value);
    else if (field.Decode)
        field.Decode(structure);
}

void DisplayFields(const SMBIOS_STRUCTURE& structure, Fields fields, size_t base)
{
    for (const FIELD& field : fields) {
        if (structure.Version < field.Version)
            return;
        if (structure.Has(base + field.Offset, field.Size))
            DisplayField(structure, field, base + field.Offset);
    }
}

void DumpField(const char* name, Bytes bytes)
{
    Print(Msg::SmbiosDumpTitle);
    Print(u"%a", name);
    Print(Msg::SmbiosDumpSize, bytes.size());
    HexDumpToConsole(0, 0, bytes);
}

} // namespace shell::debug1
