// The frame of a network service: its binding on an adapter's handle, and the children it makes.
#pragma once

#include "base/dxe/protocol.h"
#include "base/dxe/tpl.h"
#include "base/list.h"
#include "uefi/protocol/service_binding.h"

namespace standin::network {

// Forward, at the priority at which all network protocols do their work.
template <auto Interface, auto Method, typename SELF, typename... ARGUMENTS>
EFI_STATUS Serialized(SELF* self, ARGUMENTS... arguments)
{
    const RaisedTpl raised(TPL_CALLBACK);
    return Forward<Interface, Method, EFI_STATUS>(self, arguments...);
}

// PROTOCOL's service binding, as something that a ControllerDriver can take.
template <typename PROTOCOL>
struct BINDING_OF : EFI_SERVICE_BINDING_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = PROTOCOL::kServiceBindingGuid;
};

// An INSTANCE is built from an OWNER&, and has a member `Protocol`. If it has a member `Path` too,
// which owns a device path, its handle gets that as well, and counts as the adapter's child: a
// recursive connect then reaches whatever a driver builds on it, such as an iSCSI disk.
template <typename INSTANCE, typename OWNER>
class Service {
public:
    EFI_STATUS Install(EFI_HANDLE controller, OWNER& owner)
    {
        owner_ = &owner;
        TRY(InstallProtocols(controller, {{PROTOCOL::kServiceBindingGuid, &binding_}}));
        controller_ = controller;
        return EFI_SUCCESS;
    }

    // Must succeed before the service is destructed. It stops the drivers that use the children.
    EFI_STATUS Withdraw()
    {
        while (CHILD* child = children_.First())
            TRY(Destroy(*child));
        if (controller_)
            TRY(UninstallProtocols(controller_, {{PROTOCOL::kServiceBindingGuid, &binding_}}));
        controller_ = nullptr;
        return EFI_SUCCESS;
    }

    void ForEach(auto visit)
    {
        for (CHILD& child : children_)
            visit(child.Instance);
    }

private:
    using PROTOCOL = decltype(INSTANCE::Protocol);
    static constexpr bool kHasPath = requires(INSTANCE instance) { instance.Path; };

    struct CHILD {
        explicit CHILD(OWNER& owner) : Instance(owner) {}

        PROTOCOL_INTERFACE Path() const
        {
            if constexpr (kHasPath)
                return Instance.Path.get();
            return {};
        }

        LINK_NODE Link = {};
        EFI_HANDLE Handle = nullptr;
        OpenRecord Kinship;
        bool IsLeaving = false;
        INSTANCE Instance;
    };

    EFI_STATUS CreateChild(EFI_HANDLE* handle)
    {
        TRY(Require(handle != nullptr, EFI_INVALID_PARAMETER));
        PoolPtr<CHILD> child = TRY(Allocated(PoolNew<CHILD>(*owner_)));
        TRY(Allocated(!kHasPath || child->Path().Interface));
        TRY(InstallProtocols(*handle, {&child->Instance.Protocol, child->Path()}));
        child->Handle = *handle;
        CHILD& added = children_.InsertBack(std::move(child));
        const EFI_STATUS status = kHasPath ? NoteKinship(added) : EFI_SUCCESS;
        if (IsError(status))
            Destroy(added);
        return status;
    }

    EFI_STATUS NoteKinship(CHILD& child)
    {
        child.Kinship = TRY(OpenedProtocol<void>::ByChild(controller_, gImageHandle, child.Handle,
                                                          PROTOCOL::kServiceBindingGuid));
        return EFI_SUCCESS;
    }

    EFI_STATUS DestroyChild(EFI_HANDLE handle)
    {
        CHILD* child = children_.Find([handle](CHILD& each) { return each.Handle == handle; });
        TRY(Require(child, handle ? EFI_UNSUPPORTED : EFI_INVALID_PARAMETER));

        // A driver that is stopped because its child goes asks for the same again.
        return child->IsLeaving ? EFI_SUCCESS : Destroy(*child);
    }

    EFI_STATUS Destroy(CHILD& child)
    {
        TRY(Require(!std::exchange(child.IsLeaving, true), EFI_ACCESS_DENIED));
        child.Kinship.Close();
        const EFI_STATUS status =
            UninstallProtocols(child.Handle, {&child.Instance.Protocol, child.Path()});
        child.IsLeaving = false;
        if (IsError(status) && kHasPath)
            NoteKinship(child);
        TRY(status);

        const RaisedTpl raised(TPL_CALLBACK);
        children_.Remove(child);
        return EFI_SUCCESS;
    }

    EFI_SERVICE_BINDING_PROTOCOL binding_ = {Serialized<&Service::binding_, &Service::CreateChild>,
                                             Forward<&Service::binding_, &Service::DestroyChild>};
    EFI_HANDLE controller_ = nullptr;
    OWNER* owner_ = nullptr;
    OwningList<&CHILD::Link> children_;
};

} // namespace standin::network
