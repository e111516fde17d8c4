#include "base/hii/form_driver.h"

#include "base/dxe/device_path.h"
#include "base/scope.h"
#include "uefi/protocol/form_browser.h"

FormDriver::~FormDriver()
{
    Withdraw();
}

EFI_STATUS FormDriver::Publish(const FORM_PLACEMENT& placement)
{
    TRY(Require(!driver_, EFI_ALREADY_STARTED));
    const HARDWARE_VENDOR_DEVICE_PATH node = {DpHeaderOf<HARDWARE_VENDOR_DEVICE_PATH>(),
                                              placement.VendorGuid};
    DpOwner path = TRY(Allocated(DpAppendNode(placement.ParentPath, &node.Header)));
    EFI_HANDLE driver = placement.Handle;
    TRY(InstallProtocols(driver, {path.get(), &access_}));
    driver_ = driver;
    path_ = std::move(path);

    const EFI_GUID& listGuid = placement.ListGuid ? *placement.ListGuid : formSet_.Guid;
    packages_.reset(
        RegisterHiiPackageList(listGuid, driver_, {formSet_.Package, formSet_.Strings.Packages}));
    if (!packages_) {
        Withdraw();
        return EFI_OUT_OF_RESOURCES;
    }
    if (!formSet_.Strings.Handle)
        formSet_.Strings.Handle = HiiHandle();
    return EFI_SUCCESS;
}

EFI_STATUS FormDriver::Withdraw()
{
    if (!driver_)
        return EFI_SUCCESS;
    TRY(UninstallProtocols(driver_, {path_.get(), &access_}));
    if (formSet_.Strings.Handle == HiiHandle())
        formSet_.Strings.Handle = nullptr;
    packages_.reset();
    path_.reset();
    driver_ = nullptr;
    return EFI_SUCCESS;
}

Result<EFI_BROWSER_ACTION_REQUEST> FormDriver::Show(EFI_FORM_ID form) const
{
    auto* browser = TRY(Require(KeptProtocol<EFI_FORM_BROWSER2_PROTOCOL>(), EFI_NOT_FOUND));
    const EFI_HII_HANDLE handle = HiiHandle();
    EFI_BROWSER_ACTION_REQUEST request = EFI_BROWSER_ACTION_REQUEST_NONE;
    TRY(browser->SendForm(browser, &handle, 1, &formSet_.Guid, form, nullptr, &request));
    return request;
}

// No text at all asks for whatever there is.
bool FormDriver::IsForOurStore(const char16_t* configuration) const
{
    return Store().Size > 0 &&
           (!configuration || ConfigHeaderRefersTo(configuration, &Store().Guid, Store().Name));
}

EFI_STATUS FormDriver::ExtractConfig(const char16_t* request, const char16_t** progress,
                                     char16_t** results)
{
    if (!progress || !results)
        return EFI_INVALID_PARAMETER;
    *progress = request;
    TRY(Require(IsForOurStore(request), EFI_NOT_FOUND));
    EFI_HII_CONFIG_ROUTING_PROTOCOL* routing = TRY(Require(HiiConfigRouting(), EFI_NOT_FOUND));
    const auto block = TRY(Allocated(PoolArray<uint8_t>::Allocate(Store().Size)));
    TRY(LoadBlock(block.Span()));

    const WideView given = ViewOf(request);
    if (given.find(u"OFFSET") != WideView::npos)
        return routing->BlockToConfig(routing, request, block.Data(), block.Size(), results,
                                      progress);

    WideString header = BuildConfigHeader(&Store().Guid, Store().Name, driver_);
    const WideString whole = TRY(Allocated(WholeBlockRequest(std::move(header), block.Size())));
    const char16_t* progressInWhole = nullptr;
    TRY(routing->BlockToConfig(routing, whole.CStr(), block.Data(), block.Size(), results,
                               &progressInWhole));
    *progress = request ? request + given.size() : nullptr;
    return EFI_SUCCESS;
}

EFI_STATUS FormDriver::RouteConfig(const char16_t* configuration, const char16_t** progress)
{
    if (!configuration || !progress)
        return EFI_INVALID_PARAMETER;
    *progress = configuration;
    TRY(Require(IsForOurStore(configuration), EFI_NOT_FOUND));
    EFI_HII_CONFIG_ROUTING_PROTOCOL* routing = TRY(Require(HiiConfigRouting(), EFI_NOT_FOUND));
    const auto block = TRY(Allocated(PoolArray<uint8_t>::Allocate(Store().Size)));
    const Deferred wipeSecrets([&block] { WipeBytes(block.Span()); });
    TRY(PrefillBlock(block.Span()));
    size_t size = block.Size();
    TRY(routing->ConfigToBlock(routing, configuration, block.Data(), &size, progress));

    const char16_t* end = std::exchange(*progress, configuration);
    TRY(SaveBlock(block.Span(), {configuration, *progress}));
    *progress = end;
    return EFI_SUCCESS;
}

EFI_STATUS FormDriver::Callback(EFI_BROWSER_ACTION action, EFI_QUESTION_ID question, EFI_IFR_TYPE,
                                EFI_IFR_TYPE_VALUE* value, EFI_BROWSER_ACTION_REQUEST* request)
{
    // Only news about a whole form may come without a value, and only before a change without a
    // place for a request.
    const bool aboutForm =
        action == EFI_BROWSER_ACTION_FORM_OPEN || action == EFI_BROWSER_ACTION_FORM_CLOSE;
    if ((!value && !aboutForm) || (!request && action == EFI_BROWSER_ACTION_CHANGED))
        return EFI_INVALID_PARAMETER;
    EFI_IFR_TYPE_VALUE noValue = {};
    EFI_BROWSER_ACTION_REQUEST noRequest = EFI_BROWSER_ACTION_REQUEST_NONE;
    return OnQuestion({action, question, value ? *value : noValue, request ? *request : noRequest});
}
