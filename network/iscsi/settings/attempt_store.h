// The variables that keep the attempts and their order. They hold the CHAP secrets, so none of them
// is visible to an operating system.
#pragma once

#include <algorithm>

#include "base/result.h"
#include "network/iscsi/settings/attempt_record.h"

namespace iscsi {

// Of the form set, and the vendor of the two order variables.
inline constexpr EFI_GUID gIscsiConfigGuid = "4b47d616-a8d6-4552-9d44-ccad2e0f4cf9"_guid;

inline constexpr char16_t kAttemptOrder[] = u"AttemptOrder";               // the added attempts
inline constexpr char16_t kInitialAttemptOrder[] = u"InitialAttemptOrder"; // the slots

// Distinct numbers of attempts, from 1 to kMaxAttempts.
class AttemptOrder {
public:
    const uint8_t* begin() const { return indexes_; }
    const uint8_t* end() const { return indexes_ + count_; }
    bool IsEmpty() const { return count_ == 0; }
    bool Contains(uint8_t index) const { return std::find(begin(), end(), index) != end(); }

    // False, and no change, for a number that repeats or is out of range.
    bool Append(uint8_t index);
    void AppendAll(Bytes indexes);
    void Remove(uint8_t index)
    {
        count_ = std::remove(indexes_, indexes_ + count_, index) - begin();
    }

private:
    uint8_t indexes_[kMaxAttempts] = {};
    size_t count_ = 0;
};

// Empty when there is no such variable.
Result<AttemptOrder> ReadOrderVariable(const char16_t* name);
EFI_STATUS WriteOrderVariable(const char16_t* name, const AttemptOrder& order);

// What a free slot holds.
ISCSI_ATTEMPT_RECORD DefaultAttempt(uint8_t index);

// A record of the wrong size, or with a field out of range or unterminated, is an error.
Result<AttemptCopy> ReadAttempt(uint8_t index);
EFI_STATUS WriteAttempt(const ISCSI_ATTEMPT_RECORD& attempt);

// What CreateInitialAttempts found and made, so that just that can be undone.
struct CREATED_SLOTS {
    AttemptOrder Before;
    AttemptOrder Created;
};

// Makes the slots that "InitialAttemptOrder" does not list yet. It overwrites none, and after a
// failure leaves none of its own.
Result<CREATED_SLOTS> CreateInitialAttempts();
void DeleteInitialAttempts(const CREATED_SLOTS& slots);

} // namespace iscsi
