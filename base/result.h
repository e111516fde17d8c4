// A value or the error that stood in its way, and the means to pass errors on.
#pragma once

#include <concepts>
#include <optional>
#include <utility>

#include "uefi/types.h"

template <typename T>
class [[nodiscard]] Result {
public:
    // A service that claims success but delivers nothing has failed as well.
    constexpr Result(EFI_STATUS error) : status_(IsError(error) ? error : EFI_DEVICE_ERROR) {}

    template <std::convertible_to<T> U = T>
        requires(!std::same_as<std::remove_cvref_t<U>, EFI_STATUS>)
    constexpr Result(U&& value) : value_(std::forward<U>(value)) {}

    constexpr explicit operator bool() const { return value_.has_value(); }
    constexpr EFI_STATUS Status() const { return status_; }

    constexpr T& operator*() & { return *value_; }
    constexpr const T& operator*() const& { return *value_; }
    constexpr T operator*() && { return std::move(*value_); }
    constexpr T* operator->() { return &*value_; }
    constexpr const T* operator->() const { return &*value_; }

    constexpr T ValueOr(T fallback) && { return value_ ? std::move(*value_) : std::move(fallback); }

private:
    EFI_STATUS status_ = EFI_SUCCESS;
    std::optional<T> value_;
};

// A status, and the step of a procedure that it stopped at, for a caller that tells the steps
// apart: by the message it gives, or by whether a failure is its own. A success has STEP{}, which
// an enumeration of steps keeps for none.
template <typename STEP>
struct [[nodiscard]] STEP_RESULT {
    EFI_STATUS Status = EFI_SUCCESS;
    STEP Step = {};

    constexpr bool Failed() const { return Step != STEP{}; }

    // The step, when the status is an error.
    static constexpr STEP_RESULT At(STEP step, EFI_STATUS status)
    {
        return IsError(status) ? STEP_RESULT{status, step} : STEP_RESULT{};
    }
};

constexpr EFI_STATUS StatusOf(EFI_STATUS status)
{
    return status;
}

template <typename T>
constexpr EFI_STATUS StatusOf(const Result<T>& result)
{
    return result.Status();
}

constexpr void TakeValue(EFI_STATUS) {}

template <typename T>
constexpr T TakeValue(Result<T>& result)
{
    return std::move(*result);
}

// Returns from the enclosing function when a status or a Result is an error; otherwise it is the
// Result's value. Use it as a whole statement or a whole initialiser, never inside an expression:
//
//     TRY(file.SetPosition(0));
//     PoolArray<uint8_t> data = TRY(ReadVariableAlloc(name, guid));
#define TRY(...)                                                                                   \
    ({                                                                                             \
        auto tried = (__VA_ARGS__);                                                                \
        if (IsError(StatusOf(tried)))                                                              \
            return StatusOf(tried);                                                                \
        TakeValue(tried);                                                                          \
    })

// Makes anything that can be absent (a pointer, an owner, an optional, a bool) fit for TRY:
//
//     auto header = TRY(Require(reader.Read<HEADER>(), EFI_VOLUME_CORRUPTED));
template <typename T>
constexpr Result<T> Require(T value, EFI_STATUS otherwise)
{
    if (!value)
        return otherwise;
    return value;
}

template <typename T>
constexpr Result<T> Require(std::optional<T> value, EFI_STATUS otherwise)
{
    if (!value)
        return otherwise;
    return std::move(*value);
}

constexpr EFI_STATUS Require(bool condition, EFI_STATUS otherwise)
{
    return condition ? EFI_SUCCESS : otherwise;
}

// Require, for whatever is absent only when memory ran out: TRY(Allocated(list.Append(item))).
template <typename T>
constexpr auto Allocated(T value)
{
    return Require(std::move(value), EFI_OUT_OF_RESOURCES);
}
