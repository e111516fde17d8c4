// Deciding which PEIM runs when.
#pragma once

#include "pei/foundation/volume_table.h"

namespace pei {

struct PEI_FOUNDATION_DATA;

// Its place in the volumes is kept here and not on the stack, because the switch to permanent
// memory abandons the stack in the middle of a pass. The next Run goes on from there.
class Dispatcher {
public:
    // Returns when nothing more can run.
    void Run(PEI_FOUNDATION_DATA& data);

    EFI_STATUS RegisterForShadow(EFI_PEI_FILE_HANDLE file);

    // The file being dispatched, or null.
    PEIM_RECORD* CurrentPeim() const;

private:
    struct POSITION {
        size_t FvIndex;
        size_t PeimIndex;
    };

    struct PASS {
        bool PeimPending;
        bool PeimDispatched;
        bool DelayedCallMade;
    };

    void RerunRegisteredPeims(PEI_FOUNDATION_DATA& data);
    void FinishPass(PEI_FOUNDATION_DATA& data);
    void DispatchFile(PEI_FOUNDATION_DATA& data, PEIM_RECORD& peim);
    EFI_PEIM_ENTRY_POINT2 StartPeim(EFI_PEI_FV_HANDLE volume, PEIM_RECORD& peim);
    void RecordOutcome(PEIM_RECORD& peim, EFI_STATUS status);
    void NoteDelayedCall(PEI_FOUNDATION_DATA& data);

    POSITION current_ = {};
    PASS pass_ = {};

    // How many files at the front of the current volume the a-priori file has put there.
    size_t aprioriCount_ = 0;
};

} // namespace pei
