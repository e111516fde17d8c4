#include "bootmanager/devices/device_manager.h"

#include "base/hii/form_driver.h"
#include "bootmanager/devices/adapters.h"
#include "bootmanager/devices/pages_form.h"
#include "bootmanager/options/connect.h"
#include "bootmanager/screens/form_sets.h"

namespace device_manager {
namespace {

using setup::FORM_SET_MENU_ENTRY;
using setup::FormSetMenu;

constexpr EFI_GUID gVendorGuid = "102579a0-3686-466e-acd8-80c087044f4a"_guid;
constexpr size_t kMaxAdapters = 0x1000;

Result<FormSetMenu> DriverFormSets()
{
    return setup::FindFormSets(gHiiPlatformSetupFormSetGuid, setup::PER_PACKAGE_LIST::All);
}

class DeviceManager final : public FormDriver {
public:
    DeviceManager() : FormDriver(gFormSet) {}

    EFI_STATUS BuildDevicesPage();

private:
    EFI_STATUS BuildAdaptersPage();
    EFI_STATUS BuildAdapterPage(const WideString& adapter);
    EFI_STATUS OnQuestion(const FORM_EVENT& event) override;

    AdapterNames adapters_;
    RowTexts devicesTexts_;
    RowTexts adaptersTexts_;
    RowTexts adapterTexts_;
};

constinit PoolPtr<DeviceManager> gManager;

EFI_STATUS DeviceManager::BuildDevicesPage()
{
    const FormSetMenu formSets = TRY(DriverFormSets());
    IFR_OPCODE_BUFFER rows;
    devicesTexts_.Begin(HiiHandle());
    bool networkIsListed = false;
    for (const FORM_SET_MENU_ENTRY& entry : formSets) {
        const AdapterNames adapters = TRY(AdaptersOfPackageList(entry.PackageList));
        if (adapters.IsEmpty())
            TRY(setup::AppendFormSetEntry(rows, devicesTexts_, entry, Msg::MissingString));
        else if (!std::exchange(networkIsListed, true))
            AppendIfrGoto(
                rows, {Question::Adapters, Msg::Adapters, Msg::AdaptersHelp, EFI_IFR_FLAG_CALLBACK},
                Form::Adapters);
    }
    return Rewrite(Section::Devices, rows);
}

EFI_STATUS DeviceManager::BuildAdaptersPage()
{
    const FormSetMenu formSets = TRY(DriverFormSets());
    adapters_.Clear();
    for (const FORM_SET_MENU_ENTRY& entry : formSets) {
        const AdapterNames adapters = TRY(AdaptersOfPackageList(entry.PackageList));
        for (WideString& adapter : adapters) {
            if (!Contains(adapters_, adapter) && adapters_.Size() < kMaxAdapters)
                TRY(Allocated(adapters_.Append(std::move(adapter))));
        }
    }

    IFR_OPCODE_BUFFER rows;
    adaptersTexts_.Begin(HiiHandle());
    for (size_t question = Question::FirstAdapter; const WideString& adapter : adapters_) {
        const EFI_STRING_ID name = TRY(adaptersTexts_.Add(adapter));
        AppendIfrGoto(rows, {question++, name, Msg::AdapterHelp, EFI_IFR_FLAG_CALLBACK},
                      Form::Adapter);
    }
    return Rewrite(Section::Adapters, rows);
}

EFI_STATUS DeviceManager::BuildAdapterPage(const WideString& adapter)
{
    const WideString title = Concat(FetchHiiString(Msg::AdapterPrefix), u" ", adapter);
    TRY(Allocated(title && StoreHiiString(Msg::AdapterTitle, title.CStr())));

    const FormSetMenu formSets = TRY(DriverFormSets());
    IFR_OPCODE_BUFFER rows;
    adapterTexts_.Begin(HiiHandle());
    for (const FORM_SET_MENU_ENTRY& entry : formSets) {
        const AdapterNames adapters = TRY(AdaptersOfPackageList(entry.PackageList));
        if (Contains(adapters, adapter))
            TRY(setup::AppendFormSetEntry(rows, adapterTexts_, entry, Msg::MissingString));
    }
    return Rewrite(Section::Adapter, rows);
}

EFI_STATUS DeviceManager::OnQuestion(const FORM_EVENT& event)
{
    TRY(Require(event.Action == EFI_BROWSER_ACTION_CHANGING, EFI_UNSUPPORTED));
    if (event.Question == Question::Adapters)
        return BuildAdaptersPage();
    const size_t index = event.Question - size_t{Question::FirstAdapter};
    return index < adapters_.Size() ? BuildAdapterPage(adapters_[index]) : EFI_SUCCESS;
}

} // namespace

EFI_STATUS DeviceManagerConstructor()
{
    gManager = TRY(Allocated(PoolNew<DeviceManager>()));
    TRY(gManager->Publish({.VendorGuid = gVendorGuid}));

    // A driver publishes its forms when it starts on a controller.
    boot::ConnectAll();
    return gManager->BuildDevicesPage();
}

void DeviceManagerDestructor()
{
    gManager.reset();
}

} // namespace device_manager
