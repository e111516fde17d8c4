// Shared ownership of a pool record that counts who holds it, in its own RefCount.
#pragma once

#include <utility>

#include "base/pool.h"

// Holds one reference to a T that counts them; copying it adds another. The last one to go
// destroys the record and frees its pool.
template <typename T>
class Reference {
public:
    constexpr Reference(std::nullptr_t = nullptr) {}
    explicit Reference(T& object) : object_(&object) { object.RefCount++; }
    Reference(const Reference& other) : Reference(other ? Reference(*other) : Reference()) {}
    Reference(Reference&& other) : object_(std::exchange(other.object_, nullptr)) {}
    Reference& operator=(Reference other)
    {
        std::swap(object_, other.object_);
        return *this;
    }
    ~Reference()
    {
        if (object_ && --object_->RefCount == 0)
            POOL_DELETER()(object_);
    }

    explicit operator bool() const { return object_ != nullptr; }
    T& operator*() const { return *object_; }
    T* operator->() const { return object_; }

private:
    T* object_ = nullptr;
};
