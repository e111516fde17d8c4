// The form on which the user picks one of the graphics adapter's modes for the next boot.
#pragma once

#include "base/dxe/event.h"
#include "platform/config/preference.h"
#include "platform/config/settings_form.h"
#include "uefi/protocol/graphics_output.h"

namespace platform_config {

class ResolutionForm final : public StoreFormDriver<MAIN_FORM_STATE> {
public:
    constexpr ResolutionForm() : StoreFormDriver(gFormSet) {}

    EFI_STATUS Start();
    EFI_STATUS Stop();

private:
    EFI_STATUS Load(MAIN_FORM_STATE& state) override;
    EFI_STATUS Prefill(MAIN_FORM_STATE& state) override { return Load(state); }
    EFI_STATUS Save(MAIN_FORM_STATE& state, const CONFIG_ROUTE&) override;
    EFI_STATUS OnQuestion(const FORM_EVENT& event) override;

    void OnGraphicsOutputReady();
    EFI_STATUS OfferModesOf(EFI_GRAPHICS_OUTPUT_PROTOCOL& adapter);

    Event graphicsArrival_;
    void* graphicsRegistration_ = nullptr;
    PoolArray<PLATFORM_CONFIG_RECORD> modes_; // of the first adapter that told them
};

} // namespace platform_config
