#include "network/httpboot/client_identity.h"

#include "base/dxe/protocol.h"
#include "base/format.h"
#include "network/httpboot/offers.h"
#include "uefi/protocol/network_interface_identifier.h"
#include "uefi/smbios.h"

namespace httpboot {
namespace {

constexpr EFI_NETWORK_INTERFACE_IDENTIFIER_PROTOCOL kUsualInterface = {
    .StringId = {'U', 'N', 'D', 'I'}, .Type = 1, .MajorVer = 3, .MinorVer = 0};

constexpr uint8_t kSystemInformationType = 1;

struct [[gnu::packed]] SYSTEM_INFORMATION {
    SMBIOS_HEADER Header;
    uint8_t Texts[4];
    EFI_GUID Uuid;
    uint8_t WakeUpType;
};
static_assert(sizeof(SYSTEM_INFORMATION) == 25);

Bytes SmbiosStructures()
{
    if (auto* entry = static_cast<SMBIOS3_ENTRY_POINT*>(LookupSystemConfigTable(gSmbios3TableGuid)))
        return BytesAt(PointerTo(entry->TableAddress), entry->TableMaximumSize);
    if (auto* entry = static_cast<SMBIOS_ENTRY_POINT*>(LookupSystemConfigTable(gSmbiosTableGuid)))
        return BytesAt(PointerTo(entry->TableAddress), entry->TableLength);
    return {};
}

} // namespace

CLIENT_IDENTITY IdentityOf(EFI_HANDLE controller)
{
    const auto* own = ProtocolOn<EFI_NETWORK_INTERFACE_IDENTIFIER_PROTOCOL>(controller);
    const auto& interface = own ? *own : kUsualInterface;

    CLIENT_IDENTITY identity = {{interface.Type, interface.MajorVer, interface.MinorVer}};
    char text[sizeof(identity.VendorClass) + 1] = {};
    NarrowFormat(text, "%a:Arch:%05d:%-4a:%03d%03d", kHttpClientClass, kArchitectureX64Http,
                 interface.StringId, interface.MajorVer, interface.MinorVer);
    CopyBytes(MutableBytesOf(identity.VendorClass), BytesOf(text));
    return identity;
}

std::optional<EFI_GUID> SystemUuidIn(Bytes structures)
{
    ByteReader reader(structures);
    while (const auto header = reader.Peek<SMBIOS_HEADER>()) {
        const std::optional<Bytes> formatted = reader.ReadBytes(header->Length);
        if (!formatted || header->Type == SMBIOS_TYPE_END_OF_TABLE)
            break;
        if (header->Type == kSystemInformationType) {
            const auto system = ReadAt<SYSTEM_INFORMATION>(*formatted);
            return system ? std::optional(EFI_GUID(system->Uuid)) : std::nullopt;
        }
        while (reader.Peek<uint16_t>().value_or(0) != 0)
            reader.Skip(1);
        reader.Skip(sizeof(uint16_t));
    }
    return std::nullopt;
}

std::optional<EFI_GUID> SystemUuidFromSmbios()
{
    return SystemUuidIn(SmbiosStructures());
}

} // namespace httpboot
