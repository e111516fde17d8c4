#include "standin/console/single_child_driver.h"

#include "base/scope.h"

namespace standin::console {
namespace {

// The end of a path asks for the controller alone.
bool WantsChild(DpView remainingPath)
{
    return !remainingPath || !DpIsEndType(remainingPath);
}

} // namespace

Result<OpenedProtocol<void>> SingleChildDriver::Claim(EFI_HANDLE controller) const
{
    return OpenedProtocol<void>::ByDriver(controller, binding_.DriverBindingHandle,
                                          device_.ParentProtocol);
}

EFI_STATUS SingleChildDriver::Supported(EFI_HANDLE controller, DpView remainingPath)
{
    if (ProtocolOn<void>(controller, device_.ParentProtocol) != device_.ParentInterface)
        return EFI_UNSUPPORTED;
    if (remainingPath && WantsChild(remainingPath))
        return Require(device_.Accepts(remainingPath), EFI_UNSUPPORTED);
    if (claim_)
        return !child_ && !remainingPath ? EFI_SUCCESS : EFI_ALREADY_STARTED;
    return Claim(controller).Status();
}

EFI_STATUS SingleChildDriver::AddChild()
{
    const auto& [first, second, third, fourth] = device_.Protocols;
    return child_.Install(claim_.Handle(), binding_.DriverBindingHandle, device_.ParentProtocol,
                          {first, second, third, fourth});
}

EFI_STATUS SingleChildDriver::RemoveChild()
{
    const auto& [first, second, third, fourth] = device_.Protocols;
    TRY(child_.Uninstall({first, second, third, fourth}));
    device_.Stop();
    return EFI_SUCCESS;
}

EFI_STATUS SingleChildDriver::Start(EFI_HANDLE controller, DpView remainingPath)
{
    if (!claim_)
        claim_ = TRY(Claim(controller));
    if (!WantsChild(remainingPath))
        return EFI_SUCCESS;

    Deferred giveUp([this] {
        if (!child_) {
            device_.Stop();
            claim_.Close();
        }
    });
    TRY(device_.Start(remainingPath));
    return child_ ? EFI_SUCCESS : AddChild();
}

EFI_STATUS SingleChildDriver::Stop(EFI_HANDLE, size_t childCount, const EFI_HANDLE*)
{
    if (child_)
        TRY(RemoveChild());
    if (childCount == 0)
        claim_.Close();
    return EFI_SUCCESS;
}

Result<LanguageStrings> SingleChildDriver::NameOf(EFI_HANDLE controller, EFI_HANDLE child) const
{
    if (!claim_ || controller != claim_.Handle() || (child && child != child_.Handle()))
        return EFI_UNSUPPORTED;
    return LanguageStrings(child ? &device_.Name : &device_.ParentName, 1);
}

} // namespace standin::console
