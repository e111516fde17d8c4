// What the driver keeps for an adapter: a child for each IP version, the form, and the one attempt
// that can run at a time.
#pragma once

#include "network/httpboot/boot_attempt.h"
#include "network/httpboot/boot_form.h"
#include "network/httpboot/ip4_stack.h"
#include "network/httpboot/ip6_stack.h"

namespace httpboot {

// Also that of the marker protocol, which leads from an adapter to its context.
inline constexpr EFI_GUID gHttpBootDriverGuid = "ecebcb00-d9c8-11e4-af3d-8cdcd426c973"_guid;

// It exists while it has a child.
struct HTTP_BOOT_NIC_CONTEXT {
    explicit HTTP_BOOT_NIC_CONTEXT(EFI_HANDLE controller) : Controller(controller), Form(controller)
    {}

    // Null when the driver does not serve the adapter.
    static HTTP_BOOT_NIC_CONTEXT* Of(EFI_HANDLE controller);

    // STACK is Ip4Stack or Ip6Stack. The first start makes the context; the last stop frees it.
    template <typename STACK>
    static EFI_STATUS StartChild(EFI_HANDLE controller, EFI_HANDLE driver);
    template <typename STACK>
    EFI_STATUS StopChild();

    EFI_STATUS Load(LOAD_FILE_CHILD& child, DpView path, size_t& size, void* buffer);

    Signed<::Signature("HBPD")> Signature;
    EFI_HANDLE Controller;
    BootForm Form;
    uintptr_t CallerId = 0; // the marker protocol's interface

private:
    template <typename STACK>
    struct VERSION {
        VERSION(HTTP_BOOT_NIC_CONTEXT& context, EFI_HANDLE driver)
            : Child{{}, context, Stack, context.Controller, driver}
        {}

        STACK Stack;
        LOAD_FILE_CHILD Child;
    };

    static Result<HTTP_BOOT_NIC_CONTEXT*> Create(EFI_HANDLE controller);
    EFI_STATUS DestroyIfChildless();

    template <typename STACK>
    PoolPtr<VERSION<STACK>>& VersionOf();
    template <typename STACK>
    EFI_STATUS AddChild(EFI_HANDLE driver);
    EFI_STATUS StartHttpBoot(LOAD_FILE_CHILD& child, NarrowView uri);
    Result<BOOT_URI> ParseBootUri(NarrowView text) const;

    PoolPtr<VERSION<Ip4Stack>> ip4_;
    PoolPtr<VERSION<Ip6Stack>> ip6_;
    PoolPtr<BootAttempt> attempt_;
};

} // namespace httpboot
