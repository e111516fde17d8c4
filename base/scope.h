// Undoing by scope, for the rare thing that has no owner of its own.
#pragma once

#include <utility>

// Runs an action when the scope ends, unless it was dismissed.
template <typename ACTION>
class [[nodiscard]] Deferred {
public:
    explicit Deferred(ACTION action) : action_(std::move(action)) {}
    Deferred(const Deferred&) = delete;
    ~Deferred()
    {
        if (armed_)
            action_();
    }

    void Dismiss() { armed_ = false; }

private:
    ACTION action_;
    bool armed_ = true;
};

// Gives a variable another value until the scope ends.
template <typename T>
class [[nodiscard]] ScopedValue {
public:
    ScopedValue(T& variable, std::type_identity_t<T> value)
        : variable_(variable), saved_(std::exchange(variable, std::move(value)))
    {}
    ScopedValue(const ScopedValue&) = delete;
    ~ScopedValue() { variable_ = std::move(saved_); }

private:
    T& variable_;
    T saved_;
};
