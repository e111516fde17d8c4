// The user's stay in one form set: from form to form, and from key to callback.
#pragma once

#include "standin/hii/driver_link.h"
#include "standin/hii/page.h"

namespace standin::hii {

// What is to happen after a key.
enum class STEP : uint8_t { Stay, Jump, LeaveForm, LeaveFormSet, LeaveBrowser };

class Visit {
public:
    // Gives LeaveFormSet or LeaveBrowser. Visits nest, by gotos and by a callback's SendForm.
    static Result<STEP> Run(Screen& screen, EFI_HII_HANDLE handle, const EFI_GUID* formSet,
                            EFI_FORM_ID form);

    // The form set of the innermost visit; null outside the browser.
    static const FORM_SET* CurrentFormSet();

    // Whether a change has been saved that only a reset brings into effect.
    static bool IsResetRequired();

    // As a reset would, for a board that starts the browser again without one.
    static void ForgetResetRequired();

private:
    Visit(Screen& screen, DriverLink link) : screen_(screen), link_(std::move(link)) {}

    const FORM_SET& FormSet() const { return link_.FormSet(); }
    Result<FORM*> CurrentForm();

    Result<STEP> Wander(EFI_FORM_ID first);
    Result<STEP> Jump();
    EFI_STATUS Enter(EFI_FORM_ID form);
    Result<STEP> ShowForm();
    EFI_STATUS NotifyForm(EFI_BROWSER_ACTION action);
    Result<STEP> ServeKey();

    Result<STEP> Activate(FORM& form, const STATEMENT& question, const Translator& texts);
    Result<STEP> Change(FORM& form, const STATEMENT& question, MutableBytes answer);
    Result<EFI_BROWSER_ACTION_REQUEST> Notify(EFI_BROWSER_ACTION action, const STATEMENT& question,
                                              MutableBytes answer);
    STEP Obey(FORM& form, EFI_BROWSER_ACTION_REQUEST request);
    Result<STEP> GoBack(FORM& form);
    STEP SaveAnd(STEP next);

    struct COMPLAINT {
        Msg Text;
        EFI_STATUS Status;
    };

    Screen& screen_;
    DriverLink link_;
    Array<PLACE> trail_;      // the forms that Esc leads back through, and last the current one
    EFI_HII_REF target_ = {}; // of STEP::Jump

    // Both wait for the next picture. A refusal gets no box: its driver may have shown one.
    std::optional<COMPLAINT> complaint_;
    EFI_STATUS refusal_ = EFI_SUCCESS;
};

} // namespace standin::hii
