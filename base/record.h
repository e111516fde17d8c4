// Finding a record from an interface or a list node that it embeds.
#pragma once

#include <bit>

#include "base/image.h"

template <typename MEMBER_POINTER>
struct MEMBER_TRAITS;

template <typename R, typename F>
struct MEMBER_TRAITS<F R::*> {
    using RECORD = R;
    using FIELD = F;
};

template <auto Member>
using RecordType = typename MEMBER_TRAITS<decltype(Member)>::RECORD;

template <auto Member>
using FieldType = typename MEMBER_TRAITS<decltype(Member)>::FIELD;

// The record around `field`, unchecked.
template <auto Member>
RecordType<Member>* ContainerOf(const FieldType<Member>* field)
{
    // A pointer to a data member is its offset.
    const uintptr_t start = reinterpret_cast<uintptr_t>(field) - std::bit_cast<ptrdiff_t>(Member);
    return reinterpret_cast<RecordType<Member>*>(start);
}

// The first member of a record that hands out interfaces: `Signed<Signature("disk")> Signature;`
// It is erased with the record, which catches a call through a stale interface.
template <uint32_t Value>
class Signed {
public:
    constexpr ~Signed()
    {
        if (!std::is_constant_evaluated())
            const_cast<volatile uint32_t&>(value_) = 0;
    }
    bool IsIntact() const { return value_ == Value; }

private:
    uint32_t value_ = Value;
};

// The record around `field`. If the record has a Signature, a wrong one is fatal.
template <auto Member>
RecordType<Member>& RecordOf(const FieldType<Member>* field)
{
    RecordType<Member>& record = *ContainerOf<Member>(field);
    if constexpr (requires { record.Signature.IsIntact(); }) {
        if (!record.Signature.IsIntact())
            Fatal("bad record signature");
    }
    return record;
}

// A protocol member that calls a method of the record around the interface:
//
//     EFI_BLOCK_IO_PROTOCOL BlockIo = {.FlushBlocks = Forward<&DISK::BlockIo, &DISK::Flush>};
template <auto Interface, auto Method, typename RESULT, typename SELF, typename... ARGUMENTS>
RESULT Forward(SELF* self, ARGUMENTS... arguments)
{
    if constexpr (std::is_same_v<RESULT, EFI_STATUS>) {
        if (!self)
            return EFI_INVALID_PARAMETER;
    }
    return (RecordOf<Interface>(self).*Method)(arguments...);
}

// A protocol member of any signature that is not offered: `.SetWakeupTime = Unsupported`.
template <typename... ARGUMENTS>
EFI_STATUS Unsupported(ARGUMENTS...)
{
    return EFI_UNSUPPORTED;
}
