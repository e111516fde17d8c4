// The driver of the sample form set. It keeps its answers in memory.
#pragma once

#include "tests/apps/sample_form/sample_form.h"

namespace sample {

class SampleDriver : public StoreFormDriver<ANSWERS> {
public:
    SampleDriver() : StoreFormDriver(gFormSet) {}

    // Puts an ordered list of "Disk 1" to "Disk 3" on the second form.
    EFI_STATUS OfferOrder();

    ANSWERS Stored = {.Port = 80, .Serial = {u'K', u'7'}, .Order = {1, 2, 3}};

protected:
    EFI_STATUS Load(ANSWERS& answers) override;
    EFI_STATUS Prefill(ANSWERS& answers) override { return Load(answers); }
    EFI_STATUS Save(ANSWERS& answers, const CONFIG_ROUTE&) override;
};

} // namespace sample
