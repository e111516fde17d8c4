#include "network/httpboot/boot_form.h"

#include "base/dxe/console.h"
#include "bootmanager/options/option_order.h"
#include "network/httpboot/boot_info.h"
#include "network/netlib/nic.h"

namespace httpboot {

constexpr size_t kHelpCapacity = 64;

EFI_STATUS BootForm::BootFormInstall(const EFI_GUID& vendor)
{
    TRY(Publish({.VendorGuid = vendor, .ParentPath = DpOfHandle(controller_)}));
    const WideString mac = TRY(MacTextOfHandle(controller_));
    const WideString general = TRY(Allocated(FetchHiiString({HiiHandle(), Msg::Help})));
    char16_t help[kHelpCapacity];
    WideFormat(help, u"%s (MAC:%s)", general, mac);
    return Allocated(StoreHiiString({HiiHandle(), Msg::Help}, help) != 0);
}

EFI_STATUS BootForm::Load(ANSWERS& answers)
{
    return WideCopyChecked(answers.Description, u"UEFI HTTP");
}

EFI_STATUS BootForm::Save(ANSWERS& answers, const CONFIG_ROUTE&)
{
    const WideView description = TextOf(answers.Description);
    NarrowString uri = TRY(Allocated(Narrow(TextOf(answers.Uri))));
    TRY(Require(!description.empty() && uri.Length() < kUriFieldLength, EFI_INVALID_PARAMETER));

    // Without a URI the option asks DHCP for one.
    if (!uri.IsEmpty() && CheckBootUriScheme(uri) == EFI_INVALID_PARAMETER)
        return EFI_INVALID_PARAMETER;
    const DpOwner path = TRY(
        Allocated(BootOptionPath(DpOfHandle(controller_), answers.IpVersion == kAnswerIp6, uri)));
    boot::LOAD_OPTION_RECORD option = TRY(boot::InitLoadOptionRecord(
        {.Attributes = LOAD_OPTION_ACTIVE, .Description = description, .FilePath = path.get()}));
    return boot::AddLoadOptionToOrder(option);
}

EFI_STATUS BootForm::OnQuestion(const FORM_EVENT& event)
{
    TRY(Require(event.Action == EFI_BROWSER_ACTION_CHANGING, EFI_UNSUPPORTED));
    if (event.Question != Question::Uri)
        return EFI_SUCCESS;
    const WideString typed =
        TRY(Require(FetchHiiString({HiiHandle(), event.Value.string}), EFI_INVALID_PARAMETER));
    NarrowString uri = TRY(Allocated(Narrow(typed)));
    const EFI_STATUS status = uri.IsEmpty() ? EFI_SUCCESS : CheckBootUriScheme(uri);
    if (IsError(status)) {
        const Msg reason = status == EFI_ACCESS_DENIED ? Msg::HttpDisabled : Msg::SchemeUnknown;
        PopupAndWait(kPopupAttribute, {FetchHiiString({HiiHandle(), Msg::UnsupportedUri}),
                                       FetchHiiString({HiiHandle(), reason})})
            .Status();
    }
    return status;
}

} // namespace httpboot
