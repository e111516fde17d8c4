// Raised task priority, the firmware's only lock.
#pragma once

#include "base/dxe/tables.h"

// Keeps notifications at `level` and below from running until the scope ends.
class [[nodiscard]] RaisedTpl {
public:
    explicit RaisedTpl(EFI_TPL level) : previous_(gBootServices->RaiseTPL(level)) {}
    RaisedTpl(const RaisedTpl&) = delete;
    ~RaisedTpl() { gBootServices->RestoreTPL(previous_); }

    EFI_TPL Previous() const { return previous_; }

private:
    EFI_TPL previous_;
};

inline EFI_TPL CurrentTpl()
{
    return RaisedTpl(TPL_HIGH_LEVEL).Previous();
}

// A priority that guards some data, and knows whether it is held.
struct TPL_GUARD {
    EFI_TPL Level;
    bool Acquired = false;
};

// Holds a guard until the scope ends.
class [[nodiscard]] AcquiredTplGuard {
public:
    explicit AcquiredTplGuard(TPL_GUARD& guard)
        : raised_(guard.Level), guard_(guard), wasAcquired_(std::exchange(guard.Acquired, true))
    {}
    ~AcquiredTplGuard() { guard_.Acquired = wasAcquired_; }

private:
    RaisedTpl raised_;
    TPL_GUARD& guard_;
    bool wasAcquired_;
};
