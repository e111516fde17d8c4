#include "network/vlan/vlan_form.h"

#include "base/format.h"
#include "network/netlib/nic.h"
#include "network/vlan/settings_form.h"

namespace vlan {
namespace {

constexpr EFI_VARSTORE_ID kAnswersStore = 1;

void ConnectRecursively(EFI_HANDLE handle)
{
    gBootServices->ConnectController(handle, nullptr, nullptr, true);
}

} // namespace

VLAN_CONFIG_PRIVATE_DATA::VLAN_CONFIG_PRIVATE_DATA(
    OpenedProtocol<EFI_VLAN_CONFIG_PROTOCOL> vlanConfig)
    : StoreFormDriver(gFormSet), vlanConfig_(std::move(vlanConfig))
{}

EFI_STATUS VLAN_CONFIG_PRIVATE_DATA::VlanInstallForm()
{
    TRY(kinship_.Publish(*this, Adapter(), gFormSet.Guid, EFI_VLAN_CONFIG_PROTOCOL::kGuid));
    return NameTheAdapter();
}

EFI_STATUS VLAN_CONFIG_PRIVATE_DATA::VlanUninstallForm()
{
    return kinship_.Withdraw(*this);
}

EFI_STATUS VLAN_CONFIG_PRIVATE_DATA::NameTheAdapter()
{
    const WideString mac = TRY(MacTextOfHandle(Adapter()));
    const WideString title =
        TRY(Allocated(Format(FetchHiiString({HiiHandle(), Msg::AdapterTitle}), mac)));
    for (const Msg text : {Msg::FormSetHelp, Msg::AdapterHelp})
        TRY(Allocated(StoreHiiString({HiiHandle(), text}, title.CStr()) != 0));
    return EFI_SUCCESS;
}

// After a failure the rows and `listed_` both stay as they were, so a tick still means its VLAN.
EFI_STATUS VLAN_CONFIG_PRIVATE_DATA::VlanRefreshList()
{
    uint16_t count = 0;
    EFI_VLAN_FIND_DATA* entries = nullptr;
    const EFI_STATUS status = vlanConfig_->Find(vlanConfig_.Get(), nullptr, &count, &entries);
    if (status != EFI_NOT_FOUND)
        TRY(status);
    auto vlans = PoolArray<EFI_VLAN_FIND_DATA>::Adopt(entries, std::min<size_t>(count, kMaxListed));

    IFR_OPCODE_BUFFER rows;
    rowTexts_.Begin(HiiHandle());
    for (size_t i = 0; i < vlans.Size(); i++) {
        const WideString text =
            Format(FetchHiiString({HiiHandle(), Msg::VlanRow}), vlans[i].VlanId, vlans[i].Priority);
        const EFI_STRING_ID prompt = TRY(rowTexts_.Add(text));
        AppendIfrCheckbox(rows, {.Id = Question::FirstVlan + i,
                                 .Prompt = prompt,
                                 .Help = Msg::RowHelp,
                                 .Store = kAnswersStore,
                                 .Offset = offsetof(VLAN_ANSWERS, VlanList) + i});
    }
    TRY(Rewrite(Section::Vlans, rows));
    listed_ = std::move(vlans);
    return EFI_SUCCESS;
}

// Here and below, the refreshed list is what tells the user how it went.
void VLAN_CONFIG_PRIVATE_DATA::AddVlan(VLAN_ANSWERS& answers)
{
    const uint16_t id = std::exchange(answers.VlanId, 0);
    vlanConfig_->Set(vlanConfig_.Get(), id, std::exchange(answers.Priority, 0));
    VlanRefreshList();
    EFI_HANDLE child = VlanChildHandle(Adapter(), id);
    ConnectRecursively(child ? child : Adapter());
}

void VLAN_CONFIG_PRIVATE_DATA::RemoveVlans(VLAN_ANSWERS& answers)
{
    for (size_t i = 0; i < listed_.Size(); i++) {
        if (answers.VlanList[i])
            vlanConfig_->Remove(vlanConfig_.Get(), listed_[i].VlanId);
    }
    ClearBytes(answers.VlanList, sizeof(answers.VlanList));
    VlanRefreshList();

    // This brings the untagged network back.
    if (listed_.Size() == 0)
        ConnectRecursively(Adapter());
}

EFI_STATUS VLAN_CONFIG_PRIVATE_DATA::OnQuestion(const FORM_EVENT& event)
{
    if (event.Action == EFI_BROWSER_ACTION_FORM_OPEN ||
        event.Action == EFI_BROWSER_ACTION_FORM_CLOSE)
        return EFI_SUCCESS;
    if (event.Action == EFI_BROWSER_ACTION_CHANGING)
        return event.Question == Question::Enter ? VlanRefreshList() : EFI_SUCCESS;
    TRY(Require(event.Action == EFI_BROWSER_ACTION_CHANGED, EFI_UNSUPPORTED));
    if (event.Question != Question::Add && event.Question != Question::Remove)
        return EFI_SUCCESS;

    VLAN_ANSWERS answers = {};
    TRY(FetchAnswers(answers));
    if (event.Question == Question::Add)
        AddVlan(answers);
    else
        RemoveVlans(answers);
    event.Request = EFI_BROWSER_ACTION_REQUEST_FORM_APPLY;
    return PushAnswers(answers);
}

} // namespace vlan
