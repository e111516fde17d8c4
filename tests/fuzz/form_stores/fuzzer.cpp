// Any bytes as the answers that a browser hands back to the forms of the platform, VLAN, IPv4 and
// HTTP boot drivers for one adapter, and to the boot maintenance pages. The input is a run of
// records, each a byte that chooses a store and counted bytes for its whole block, which is saved
// and then read back.
#include <vector>

#include "base/dxe/variable.h"
#include "base/hii/config_strings.h"
#include "base/hii/package_reader.h"
#include "base/hii/packages.h"
#include "bootmanager/maintenance/boot_maintenance.h"
#include "tests/support/network/fake_nic.h"
#include "uefi/protocol/hii_config_routing.h"
#include "uefi/protocol/hii_database.h"
#include "uefi/protocol/vlan_config.h"

namespace {

struct STORE {
    WideString Request; // for the whole block
    size_t Size;
};

struct MACHINE : Firmware {
    MACHINE()
    {
        for (const char* image : {"Network", "Transport", "Ip6", "VlanConfigDriver", "Ip4Driver",
                                  "HttpBootDriver", "PlatformConfigDriver"})
            Load(image);
        Nic.Connect();
        maintenance::BootMaintenanceConstructor();
        for (EFI_HII_HANDLE list : CollectHiiHandles())
            FindStores(list);
    }

    void FindStores(EFI_HII_HANDLE list)
    {
        auto* database = LocateProtocolOrNull<EFI_HII_DATABASE_PROTOCOL>();
        EFI_HANDLE driver = nullptr;
        const Result<PoolArray<uint8_t>> exported = ExportPackageList(list);
        if (!exported || IsError(database->GetPackageListHandle(database, list, &driver)))
            return;
        PackageReader packages(exported->Span());
        while (const std::optional<HII_PACKAGE> package = packages.Next()) {
            IfrReader reader(package->Type == EFI_HII_PACKAGE_FORMS ? package->Body() : Bytes());
            while (const std::optional<IFR_OPCODE> opcode = reader.Next()) {
                const auto store = opcode->As<EFI_IFR_VARSTORE>();
                if (opcode->Code != EFI_IFR_VARSTORE_OP || !store)
                    continue;
                const NarrowView name = ByteReader(opcode->Body().subspan(sizeof(*store)))
                                            .ReadText<char>()
                                            .value_or("");
                WideString header = BuildConfigHeader(&store->Guid, Widen(name), driver);
                Stores.push_back({WholeBlockRequest(std::move(header), store->Size), store->Size});
            }
        }
    }

    // What a save leaves behind would fill the flash and the adapter.
    void Forget()
    {
        for (const VARIABLE_NAME& variable : ListVariables().ValueOr({})) {
            const WideView name = variable.Name.View();
            if (name.starts_with(u"Boot") || name.starts_with(u"Driver") || name == u"Timeout" ||
                name == u"PlatformConfig")
                DeleteVariable(variable.Name.CStr(), variable.Vendor);
        }
        auto* vlans = ProtocolOn<EFI_VLAN_CONFIG_PROTOCOL>(Nic.Handle());
        uint16_t count = 0;
        EFI_VLAN_FIND_DATA* found = nullptr;
        if (vlans && !IsError(vlans->Find(vlans, nullptr, &count, &found))) {
            for (uint16_t i = 0; i < count; i++)
                vlans->Remove(vlans, found[i].VlanId);
            PoolRelease(found);
        }
        SerialInput.clear();
        Console();
    }

    FakeNic Nic{*this};
    std::vector<STORE> Stores;
};

void Route(MACHINE& machine, const STORE& store, Bytes answers)
{
    auto* routing = LocateProtocolOrNull<EFI_HII_CONFIG_ROUTING_PROTOCOL>();
    std::vector<uint8_t> block(store.Size);
    CopyBytes(block, answers);
    const WideString configuration = BlockToConfigViaRouting(store.Request.CStr(), block);
    const char16_t* progress = nullptr;
    machine.Type("   "); // for any message of a refusal
    routing->RouteConfig(routing, configuration.CStr(), &progress);

    char16_t* results = nullptr;
    if (!IsError(routing->ExtractConfig(routing, store.Request.CStr(), &progress, &results)))
        PoolRelease(results);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MACHINE& machine = *new MACHINE;
    if (machine.Stores.empty())
        __builtin_trap();
    ByteReader input({data, size});
    while (const std::optional<uint8_t> choice = input.Read<uint8_t>()) {
        const Bytes answers = input.ReadCounted<uint16_t>().value_or(Bytes());
        Route(machine, machine.Stores[*choice % machine.Stores.size()], answers);
    }
    machine.Forget();
    return 0;
}
