#include <gtest/gtest.h>

#include "base/device_path.h"
#include "tests/support/firmware/firmware.h"
#include "uefi/protocol/driver_binding.h"

namespace {

constexpr EFI_GUID kBus = "1d6a0f52-8b37-4c91-a4e8-5f20c7b93d16"_guid;
constexpr EFI_GUID kSlot = "7e93b4c8-21f0-4a65-8d3b-90c6e15a2f74"_guid;

EFI_HANDLE NewHandle(const EFI_GUID& guid, const void* interface = nullptr)
{
    EFI_HANDLE handle = nullptr;
    EXPECT_EQ(InstallProtocols(handle, {{guid, interface}}), EFI_SUCCESS);
    return handle;
}

// Manages the controllers that have a protocol, and gives each some children that have kSlot.
struct DRIVER {
    DRIVER(const EFI_GUID& consumed, uint32_t version, size_t childCount = 0)
        : Consumed(consumed), ChildCount(childCount)
    {
        Binding.Version = version;
        Handle = Binding.ImageHandle = Binding.DriverBindingHandle =
            NewHandle(gDriverBindingProtocolGuid, &Binding);
    }

    EFI_STATUS Open(EFI_HANDLE controller, EFI_HANDLE user, uint32_t attributes) const
    {
        void* interface = nullptr;
        return gBootServices->OpenProtocol(controller, &Consumed, &interface, Handle, user,
                                           attributes);
    }

    EFI_STATUS Supported(EFI_HANDLE controller, DpView) const
    {
        TRY(Open(controller, controller, EFI_OPEN_PROTOCOL_BY_DRIVER));
        return gBootServices->CloseProtocol(controller, &Consumed, Handle, controller);
    }

    EFI_STATUS Start(EFI_HANDLE controller, DpView)
    {
        TRY(Open(controller, controller, EFI_OPEN_PROTOCOL_BY_DRIVER));
        Managed++;
        while (Children.size() < ChildCount)
            TRY(Open(controller, Children.emplace_back(NewHandle(kSlot)),
                     EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER));
        return EFI_SUCCESS;
    }

    EFI_STATUS Stop(EFI_HANDLE controller, size_t count, const EFI_HANDLE* children)
    {
        TRY(Require(!Stubborn, EFI_DEVICE_ERROR));
        for (EFI_HANDLE child : std::span(children, count)) {
            TRY(UninstallProtocols(child, {{kSlot, nullptr}}));
            std::erase(Children, child);
        }
        if (count > 0)
            return EFI_SUCCESS;
        Managed--;
        return gBootServices->CloseProtocol(controller, &Consumed, Handle, controller);
    }

    const EFI_GUID& Consumed;
    size_t ChildCount;
    EFI_HANDLE Handle;
    int Managed = 0;
    bool Stubborn = false;
    std::vector<EFI_HANDLE> Children;
    EFI_DRIVER_BINDING_PROTOCOL Binding = {Forward<&DRIVER::Binding, &DRIVER::Supported>,
                                           Forward<&DRIVER::Binding, &DRIVER::Start>,
                                           Forward<&DRIVER::Binding, &DRIVER::Stop>};
};

class CoreProtocols : public testing::Test, public Firmware {
protected:
    EFI_STATUS Connect(const EFI_HANDLE* preferred = nullptr) const
    {
        return gBootServices->ConnectController(Controller, preferred, nullptr, true);
    }

    EFI_HANDLE Controller = NewHandle(kBus);
};

TEST_F(CoreProtocols, TheCallersDriverGoesBeforeTheNewestVersion)
{
    DRIVER older(kBus, 1);
    DRIVER newer(kBus, 2);
    EXPECT_EQ(Connect(), EFI_SUCCESS);
    EXPECT_EQ(Connect(), EFI_NOT_FOUND);
    EXPECT_EQ(std::pair(older.Managed, newer.Managed), std::pair(0, 1));

    EXPECT_EQ(gBootServices->DisconnectController(Controller, nullptr, nullptr), EFI_SUCCESS);
    const EFI_HANDLE preferred[] = {older.Handle, nullptr};
    EXPECT_EQ(Connect(preferred), EFI_SUCCESS);
    EXPECT_EQ(std::pair(older.Managed, newer.Managed), std::pair(1, 0));
}

TEST_F(CoreProtocols, ABusDriverStopsWithItsLastChild)
{
    DRIVER bus(kBus, 1, 2);
    DRIVER leaf(kSlot, 1);
    Connect();
    for (int left : {1, 0}) {
        EXPECT_EQ(gBootServices->DisconnectController(Controller, nullptr, bus.Children[0]),
                  EFI_SUCCESS);
        EXPECT_EQ(std::pair(bus.Managed, leaf.Managed), std::pair(left, left));
    }
}

TEST_F(CoreProtocols, UninstallingStopsTheWholeTreeOrIsRefused)
{
    DRIVER bus(kBus, 1, 3);
    DRIVER leaf(kSlot, 1);
    Connect();
    leaf.Stubborn = true;
    EXPECT_EQ(gBootServices->UninstallProtocolInterface(Controller, &kBus, nullptr),
              EFI_ACCESS_DENIED);
    EXPECT_EQ(std::pair(bus.Managed, leaf.Managed), std::pair(1, 3));

    leaf.Stubborn = false;
    EXPECT_EQ(bus.Open(Controller, nullptr, EFI_OPEN_PROTOCOL_GET_PROTOCOL), EFI_SUCCESS);
    EXPECT_EQ(gBootServices->UninstallProtocolInterface(Controller, &kBus, nullptr), EFI_SUCCESS);
    EXPECT_EQ(std::pair(bus.Managed, leaf.Managed), std::pair(0, 0));

    // The dead handle is not mistaken for the next one made.
    NewHandle(kBus);
    const EFI_GUID** guids = nullptr;
    size_t count = 0;
    EXPECT_EQ(gBootServices->ProtocolsPerHandle(Controller, &guids, &count), EFI_INVALID_PARAMETER);
}

TEST_F(CoreProtocols, AnExclusiveUserEvictsTheDriverAndKeepsItOut)
{
    DRIVER driver(kBus, 1);
    Connect();
    EXPECT_EQ(driver.Open(Controller, Controller, EFI_OPEN_PROTOCOL_BY_DRIVER),
              EFI_ALREADY_STARTED);
    {
        const auto exclusive = OpenedProtocol<void>::Open(Controller, gImageHandle, nullptr,
                                                          EFI_OPEN_PROTOCOL_EXCLUSIVE, kBus);
        EXPECT_TRUE(exclusive);
        EXPECT_EQ(Connect(), EFI_NOT_FOUND);
        EXPECT_EQ(driver.Managed, 0);
    }
    EXPECT_EQ(Connect(), EFI_SUCCESS);
}

TEST_F(CoreProtocols, AWatcherSeesEarlierLaterAndReplacedInterfacesOnceEach)
{
    struct WATCHER {
        void* Registration = nullptr;
        std::vector<void*> Seen;

        void Look()
        {
            for (void* next = nullptr;
                 !IsError(gBootServices->LocateProtocol(&kSlot, Registration, &next));)
                Seen.push_back(next);
        }
    } watcher;
    int interfaces[3] = {};
    EFI_HANDLE first = NewHandle(kSlot, &interfaces[0]);
    Event event = *Event::OnProtocol(kSlot, Calling<&WATCHER::Look>(TPL_CALLBACK, watcher),
                                     &watcher.Registration);
    NewHandle(kSlot, &interfaces[1]);
    gBootServices->ReinstallProtocolInterface(first, &kSlot, &interfaces[0], &interfaces[2]);
    event.Close();
    NewHandle(kSlot);
    EXPECT_EQ(watcher.Seen, (std::vector<void*>{&interfaces[0], &interfaces[1], &interfaces[2]}));
}

TEST_F(CoreProtocols, SeveralAreInstalledAllOrNone)
{
    NewHandle(kSlot);
    const CONTROLLER_DEVICE_PATH node = {DpHeaderOf<CONTROLLER_DEVICE_PATH>(), 7};
    const DpOwner path = DpOfNode(BytesOf(node));
    const size_t handles = LocateAllHandles()->Size();
    const size_t blocks = HeapBlocks.size();
    EFI_HANDLE handle = nullptr;
    const auto install = [&] {
        return InstallProtocols(handle, {{kBus, nullptr}, {kSlot, nullptr}, path.get()});
    };

    Sweep(AllocationFault, [&] {
        EXPECT_EQ(HeapBlocks.size(), blocks);
        const EFI_STATUS status = install();
        EXPECT_EQ(status, AllocationFault.HasStruck() ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS);
    });
    handle = nullptr;
    EXPECT_EQ(install(), EFI_ALREADY_STARTED);
    EXPECT_EQ(LocateAllHandles()->Size(), handles + 1);
}

} // namespace
