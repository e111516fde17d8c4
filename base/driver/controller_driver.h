// The frame of a driver that takes one protocol of a controller and offers another, on the same
// handle or on children: the binding, the open records and the component names.
#pragma once

#include "base/driver/child_handle.h"
#include "base/driver/driver_model.h"
#include "base/dxe/device_path.h"
#include "base/list.h"

// What a driver keeps for each controller derives from this.
class Controller {
public:
    EFI_HANDLE Handle() const { return taken_.Handle(); }

    // The controller to stop when Stop is given `handle`. A driver that also has protocols of other
    // handles open says which one they serve.
    static EFI_HANDLE Behind(EFI_HANDLE handle) { return handle; }

    // Unless a driver says otherwise, its binding has this version, and it serves every controller
    // with the protocol that it takes.
    static constexpr uint32_t kVersion = 0x10;
    static bool Supports(EFI_HANDLE, const auto&) { return true; }

    // For ControllerDriver.
    void Adopt(OpenRecord taken, const EFI_GUID& protocol, EFI_HANDLE driver);
    bool LacksChildren() const;
    EFI_STATUS InstallChildren();
    EFI_STATUS UninstallChildren(std::span<const EFI_HANDLE> handles);
    EFI_STATUS Withdraw();
    Result<LanguageStrings> NameOf(EFI_HANDLE child) const;

protected:
    // Installs a protocol on the controller. As the last step of Start, since it may be used at
    // once.
    EFI_STATUS Offer(PROTOCOL_INTERFACE protocol);

    // The child gets its handle once Start has succeeded, and again after it was disconnected.
    EFI_STATUS AddChild(DpOwner path, PROTOCOL_INTERFACE protocol, PROTOCOL_INTERFACE second = {});

    // The text must outlive the controller.
    void SetName(const char16_t* name) { name_.Text = name; }

private:
    struct CHILD {
        DpOwner Path;
        PROTOCOL_INTERFACE Protocols[2];
        ChildHandle Installed;
    };

    EFI_STATUS Install(CHILD& child);
    static EFI_STATUS Uninstall(CHILD& child);

    OpenRecord taken_;
    const EFI_GUID* takenGuid_ = nullptr;
    EFI_HANDLE driver_ = nullptr;
    PROTOCOL_INTERFACE offered_;
    Array<CHILD> children_;
    LANGUAGE_STRING_ENTRY name_ = {kEnglish, nullptr};
};

// DEVICE is a Controller with:
//
//     using TAKEN = EFI_PCI_IO_PROTOCOL;
//     static constexpr char16_t kDriverName[] = u"...";
//     EFI_STATUS Start(TAKEN& taken);
//
// and, where Controller's defaults do not fit:
//
//     static constexpr uint32_t kVersion = 0x11;             // the highest is tried first
//     static bool Supports(EFI_HANDLE controller, TAKEN& taken);
//
// Its destructor runs when nothing that it offered is installed any more, while TAKEN is still
// open.
template <typename DEVICE>
class ControllerDriver {
public:
    // On `handle`, or on a new one.
    static EFI_STATUS Install(EFI_HANDLE handle = nullptr)
    {
        return InstallDriverBindingAndNames(binding_, handle, names_);
    }

private:
    using TAKEN = typename DEVICE::TAKEN;

    struct MANAGED {
        LINK_NODE Link;
        DEVICE Device;
    };

    static MANAGED* Find(EFI_HANDLE controller)
    {
        return managed_.Find(
            [controller](const MANAGED& managed) { return managed.Device.Handle() == controller; });
    }

    static auto Take(EFI_HANDLE controller)
    {
        return OpenedProtocol<TAKEN>::ByDriver(controller, binding_.DriverBindingHandle);
    }

    static EFI_STATUS Supported(EFI_DRIVER_BINDING_PROTOCOL*, EFI_HANDLE controller, DpView)
    {
        if (const MANAGED* managed = Find(controller))
            return Require(managed->Device.LacksChildren(), EFI_ALREADY_STARTED);
        const OpenedProtocol<TAKEN> taken = TRY(Take(controller));
        return Require(DEVICE::Supports(controller, *taken.Get()), EFI_UNSUPPORTED);
    }

    static EFI_STATUS Start(EFI_DRIVER_BINDING_PROTOCOL*, EFI_HANDLE controller, DpView)
    {
        if (MANAGED* managed = Find(controller))
            return managed->Device.InstallChildren();

        PoolPtr<MANAGED> managed = TRY(Allocated(PoolNew<MANAGED>()));
        OpenedProtocol<TAKEN> taken = TRY(Take(controller));
        TAKEN& protocol = *taken.Get();
        managed->Device.Adopt(std::move(taken), TAKEN::kGuid, binding_.DriverBindingHandle);
        TRY(managed->Device.Start(protocol));
        return managed_.InsertBack(std::move(managed)).Device.InstallChildren();
    }

    static EFI_STATUS Stop(EFI_DRIVER_BINDING_PROTOCOL*, EFI_HANDLE controller, size_t childCount,
                           const EFI_HANDLE* children)
    {
        MANAGED* managed = TRY(Require(Find(DEVICE::Behind(controller)), EFI_DEVICE_ERROR));
        if (childCount > 0)
            return managed->Device.UninstallChildren({children, childCount});
        TRY(managed->Device.Withdraw());
        managed_.Remove(*managed);
        return EFI_SUCCESS;
    }

    static Result<LanguageStrings> NameOf(EFI_HANDLE controller, EFI_HANDLE child)
    {
        const MANAGED* managed = TRY(Require(Find(controller), EFI_UNSUPPORTED));
        return managed->Device.NameOf(child);
    }

    static inline constinit EFI_DRIVER_BINDING_PROTOCOL binding_ = {Supported, Start, Stop,
                                                                    DEVICE::kVersion};
    static inline constinit ComponentNames names_{DEVICE::kDriverName, NameOf};
    static inline constinit OwningList<&MANAGED::Link> managed_;
};
