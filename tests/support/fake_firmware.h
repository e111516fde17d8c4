// The least firmware that library code needs: pool, pages and priority. A test fills in whatever
// else it is about. Code that needs protocols, events or variables runs on the Linux board instead.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/dxe/tables.h"

struct FAKE_VARIABLE {
    uint32_t Attributes;
    std::vector<uint8_t> Data;
};

// Serves the code linked into the program (which must include base_dxe) for as long as it lives.
class FakeFirmware {
public:
    FakeFirmware();

    // Lets `count` more allocations succeed, and fails the one after them.
    void FailAllocationAfter(size_t count) { untilFailure_ = count; }
    bool AnAllocationFailed() const { return failed_; }

    // Pool and pages given out and not yet freed.
    size_t LiveAllocations = 0;

    // Runs `work` again and again, failing its first allocation, then its second, and so on, until
    // it gets through. `work` is told nothing: it asks AnAllocationFailed to judge its result.
    template <typename WORK>
    void SweepAllocations(WORK work)
    {
        for (size_t count = 0; count == 0 || failed_; count++) {
            failed_ = false;
            FailAllocationAfter(count);
            work();
        }
        untilFailure_ = SIZE_MAX;
    }

    // Puts the runtime services' variables in `Variables`, by name alone. A write stores even an
    // empty value, and fails with WriteStatus when that is an error.
    void OfferVariables();
    std::map<std::u16string, FAKE_VARIABLE> Variables;
    EFI_STATUS WriteStatus = EFI_SUCCESS;

    EFI_SYSTEM_TABLE SystemTable = {};
    EFI_BOOT_SERVICES BootServices = {};
    EFI_RUNTIME_SERVICES RuntimeServices = {};
    EFI_TPL Tpl = TPL_APPLICATION;

private:
    EFI_STATUS Allocate(size_t size, size_t alignment, void** buffer);

    size_t untilFailure_ = SIZE_MAX;
    bool failed_ = false;
};
