#include "network/httpboot/nic_context.h"

#include "base/dxe/console.h"
#include "base/dxe/device_path.h"
#include "network/netlib/nic.h"

namespace httpboot {
namespace {

constexpr uint64_t kMediaTimeout = 20 * kTimerSecond;

EFI_STATUS HttpBootLoadFile(EFI_LOAD_FILE_PROTOCOL* self, DpView path, bool bootPolicy,
                            size_t* size, void* buffer)
{
    TRY(Require(self && path && size, EFI_INVALID_PARAMETER));
    TRY(Require(bootPolicy, EFI_UNSUPPORTED));
    TRY(Require(buffer || *size == 0, EFI_INVALID_PARAMETER));
    LOAD_FILE_CHILD& child = RecordOf<&LOAD_FILE_CHILD::LoadFile>(self);
    return child.Context.Load(child, path, *size, buffer);
}

// An adapter that cannot tell is trusted.
bool HasLink(EFI_HANDLE controller)
{
    const Result<MEDIA_STATE> state = DetectMediaStateTimed(controller, kMediaTimeout);
    return state ? *state == MEDIA_STATE::Present : state.Status() != EFI_TIMEOUT;
}

EFI_STATUS Uninstall(LOAD_FILE_CHILD& child)
{
    return child.Installed.Uninstall({&child.LoadFile, child.DevicePath.get()});
}

EFI_STATUS Install(LOAD_FILE_CHILD& child)
{
    child.LoadFile = {HttpBootLoadFile};
    child.DevicePath =
        TRY(Allocated(FreshChildPath(DpOfHandle(child.Controller), child.Stack.IsIpv6())));
    return child.Installed.Install(child.Controller, child.Driver, gHttpBootDriverGuid,
                                   {&child.LoadFile, child.DevicePath.get()});
}

} // namespace

HTTP_BOOT_NIC_CONTEXT* HTTP_BOOT_NIC_CONTEXT::Of(EFI_HANDLE controller)
{
    const auto* marker = ProtocolOn<uintptr_t>(controller, gHttpBootDriverGuid);
    return marker ? &RecordOf<&HTTP_BOOT_NIC_CONTEXT::CallerId>(marker) : nullptr;
}

Result<HTTP_BOOT_NIC_CONTEXT*> HTTP_BOOT_NIC_CONTEXT::Create(EFI_HANDLE controller)
{
    auto context = TRY(Allocated(PoolNew<HTTP_BOOT_NIC_CONTEXT>(controller)));
    TRY(context->Form.BootFormInstall(gHttpBootDriverGuid));
    TRY(InstallProtocols(controller, {{gHttpBootDriverGuid, &context->CallerId}}));
    return context.release();
}

EFI_STATUS HTTP_BOOT_NIC_CONTEXT::DestroyIfChildless()
{
    if (ip4_ || ip6_)
        return EFI_SUCCESS;
    TRY(Form.Withdraw());
    TRY(UninstallProtocols(Controller, {{gHttpBootDriverGuid, &CallerId}}));
    POOL_DELETER()(this);
    return EFI_SUCCESS;
}

template <typename STACK>
PoolPtr<HTTP_BOOT_NIC_CONTEXT::VERSION<STACK>>& HTTP_BOOT_NIC_CONTEXT::VersionOf()
{
    if constexpr (std::is_same_v<STACK, Ip4Stack>)
        return ip4_;
    else
        return ip6_;
}

template <typename STACK>
EFI_STATUS HTTP_BOOT_NIC_CONTEXT::StartChild(EFI_HANDLE controller, EFI_HANDLE driver)
{
    HTTP_BOOT_NIC_CONTEXT* context = Of(controller);
    if (!context)
        context = TRY(Create(controller));
    const EFI_STATUS status =
        context->VersionOf<STACK>() ? EFI_SUCCESS : context->AddChild<STACK>(driver);
    context->DestroyIfChildless();
    return status;
}

template <typename STACK>
EFI_STATUS HTTP_BOOT_NIC_CONTEXT::AddChild(EFI_HANDLE driver)
{
    auto version = TRY(Allocated(PoolNew<VERSION<STACK>>(*this, driver)));
    TRY(version->Stack.Open(Controller, driver));
    TRY(Install(version->Child));
    VersionOf<STACK>() = std::move(version);
    return EFI_SUCCESS;
}

template <typename STACK>
EFI_STATUS HTTP_BOOT_NIC_CONTEXT::StopChild()
{
    attempt_.reset();
    if (auto& version = VersionOf<STACK>()) {
        TRY(Uninstall(version->Child));
        version.reset();
    }
    return DestroyIfChildless();
}

template EFI_STATUS HTTP_BOOT_NIC_CONTEXT::StartChild<Ip4Stack>(EFI_HANDLE, EFI_HANDLE);
template EFI_STATUS HTTP_BOOT_NIC_CONTEXT::StartChild<Ip6Stack>(EFI_HANDLE, EFI_HANDLE);
template EFI_STATUS HTTP_BOOT_NIC_CONTEXT::StopChild<Ip4Stack>();
template EFI_STATUS HTTP_BOOT_NIC_CONTEXT::StopChild<Ip6Stack>();

// The user may have typed it into the form, which checks no more than the scheme.
Result<BOOT_URI> HTTP_BOOT_NIC_CONTEXT::ParseBootUri(NarrowView text) const
{
    Result<BOOT_URI> uri = BOOT_URI::Parse(text);
    if (uri.Status() == EFI_INVALID_PARAMETER)
        ConsolePrint(FetchHiiString({Form.HiiHandle(), Msg::UnusableUri}), text);
    else if (!uri)
        ComplainAbout(uri.Status());
    return uri;
}

// Every failure says why, since no download follows it.
EFI_STATUS HTTP_BOOT_NIC_CONTEXT::StartHttpBoot(LOAD_FILE_CHILD& child, NarrowView uri)
{
    if (attempt_ && attempt_->IsContinuedBy(child, uri))
        return EFI_SUCCESS;
    attempt_.reset();

    BOOT_URI parsed;
    if (!uri.empty())
        parsed = TRY(ParseBootUri(uri));
    if (const EFI_STATUS status = child.Stack.PrepareAttempt(); IsError(status))
        return ComplainAbout(status);
    attempt_ = PoolNew<BootAttempt>(child, std::move(parsed));
    if (!attempt_)
        return ComplainAbout(EFI_OUT_OF_RESOURCES);
    ConsolePrint("\n>>Start HTTP Boot over IPv%d", child.Stack.IsIpv6() ? 6 : 4);
    return EFI_SUCCESS;
}

EFI_STATUS HTTP_BOOT_NIC_CONTEXT::Load(LOAD_FILE_CHILD& child, DpView path, size_t& size,
                                       void* buffer)
{
    if (!HasLink(Controller)) {
        ConsolePrint("\n  Error: Could not detect network connection.\n");
        return EFI_NO_MEDIA;
    }
    TRY(StartHttpBoot(child, UriFromDevicePath(path)));
    const EFI_STATUS status = attempt_->LoadBootFile(MutableBytesAt(buffer, size));
    const IMAGE_KIND kind = attempt_->Kind();

    // The attempt goes on, for the call that brings a buffer of this size.
    if (status == EFI_BUFFER_TOO_SMALL) {
        size = attempt_->Size();
        return IsFileSystem(kind) && !buffer ? EFI_WARN_FILE_SYSTEM : EFI_BUFFER_TOO_SMALL;
    }

    const PoolPtr<BootAttempt> ending = std::move(attempt_);
    TRY(status);
    size = ending->Size();
    if (!IsFileSystem(kind))
        return EFI_SUCCESS;
    const EFI_STATUS registered =
        RegisterImageAsRamDisk(BytesAt(buffer, size), kind, child.DevicePath.get());
    if (IsError(registered))
        ConsolePrint("\n  Error: Could not register RAM disk to the system.\n");
    return IsError(registered) ? registered : EFI_WARN_FILE_SYSTEM;
}

} // namespace httpboot
