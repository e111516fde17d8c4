// Pool memory and pages, and their owners. Every allocation can fail, and then gives null.
#pragma once

#include <memory>
#include <new>

#include "base/arithmetic.h"
#include "base/memory.h"

// The phase supplies these four at link time: base/dxe from the boot services, pei/lib from the PEI
// services, whose pool is never given back. Pool is boot-services data, aligned to 8 bytes.
void* PoolAlloc(size_t size);
void PoolRelease(const void* buffer); // ignores null
void* AllocatePagesOfType(EFI_MEMORY_TYPE type, size_t pages);
EFI_STATUS ReleasePages(void* address, size_t pages);

void* PoolAllocZeroed(size_t size);
void* PoolDup(size_t size, const void* source);

// A new, cleared buffer that begins like the old one, which is freed unless the allocation fails.
void* PoolResize(size_t oldSize, size_t newSize, void* oldBuffer);

inline void* AllocateReservedPages(size_t pages)
{
    return AllocatePagesOfType(EfiReservedMemoryType, pages);
}

struct POOL_DELETER {
    template <typename T>
    void operator()(T* object) const
    {
        if constexpr (!std::is_void_v<T>)
            std::destroy_at(object);
        PoolRelease(object);
    }
};

// Owns one object in pool memory, be it from PoolNew or from a protocol that returns a buffer.
template <typename T>
using PoolPtr = std::unique_ptr<T, POOL_DELETER>;

// Builds a T in pool memory. Without arguments, members that have no initialiser are zero.
template <typename T, typename... ARGUMENTS>
PoolPtr<T> PoolNew(ARGUMENTS&&... arguments)
{
    void* memory = PoolAllocZeroed(sizeof(T));
    if (!memory)
        return nullptr;
    if constexpr (std::is_aggregate_v<T> && sizeof...(ARGUMENTS) > 0)
        return PoolPtr<T>(new (memory) T{std::forward<ARGUMENTS>(arguments)...});
    else
        return PoolPtr<T>(new (memory) T(std::forward<ARGUMENTS>(arguments)...));
}

// Owns a fixed number of plain elements. It tests false when it holds no buffer, which an empty
// array that was allocated still does.
template <typename T>
class PoolArray {
public:
    constexpr PoolArray() = default;
    PoolArray(PoolArray&& other)
        : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0))
    {}
    PoolArray& operator=(PoolArray&& other)
    {
        data_ = std::move(other.data_);
        size_ = std::exchange(other.size_, 0);
        return *this;
    }

    // Takes over a pool buffer that a protocol returned.
    static PoolArray Adopt(T* data, size_t size) { return PoolArray(data, size); }

    static PoolArray Allocate(size_t size) { return From(PoolAllocZeroed, size); }

    // For large buffers that are about to be filled.
    static PoolArray AllocateUncleared(size_t size) { return From(PoolAlloc, size); }

    static PoolArray CopyOf(std::span<const T> source)
    {
        return Adopt(static_cast<T*>(PoolDup(source.size_bytes(), source.data())), source.size());
    }

    explicit operator bool() const { return data_ != nullptr; }
    T* Data() const { return data_.get(); }
    size_t Size() const { return size_; }
    bool IsEmpty() const { return size_ == 0; }
    std::span<T> Span() const { return {Data(), size_}; }
    T& operator[](size_t index) const { return Span()[index]; }
    T* begin() const { return Data(); }
    T* end() const { return Data() + size_; }

    // Forgets the elements from `size` on; the buffer stays as it is.
    void Truncate(size_t size) { size_ = size < size_ ? size : size_; }

    // Hands the buffer to a caller who will free it.
    [[nodiscard]] T* Release()
    {
        size_ = 0;
        return data_.release();
    }

private:
    static_assert(std::is_trivially_destructible_v<T>, "use Array for elements that own things");

    PoolArray(T* data, size_t size) : data_(data), size_(data ? size : 0) {}

    static PoolArray From(void* (*allocate)(size_t), size_t size)
    {
        const std::optional<size_t> bytes = CheckedMultiply(size, sizeof(T));
        return Adopt(bytes ? static_cast<T*>(allocate(*bytes)) : nullptr, size);
    }

    PoolPtr<T> data_;
    size_t size_ = 0;
};

// Owns whole pages, which are not cleared.
class Pages {
public:
    constexpr Pages() = default;

    static Pages Allocate(size_t count, EFI_MEMORY_TYPE type = EfiBootServicesData)
    {
        return Adopt(AllocatePagesOfType(type, count), count);
    }

    static Pages Adopt(void* address, size_t count)
    {
        Pages pages;
        pages.data_ = {static_cast<uint8_t*>(address), RELEASER{address ? count : 0}};
        return pages;
    }

    explicit operator bool() const { return data_ != nullptr; }
    uint8_t* Data() const { return data_.get(); }
    size_t Count() const { return data_ ? data_.get_deleter().Count : 0; }
    MutableBytes Span() const { return {Data(), Count() * EFI_PAGE_SIZE}; }
    uint8_t* Release() { return data_.release(); }

private:
    struct RELEASER {
        size_t Count;
        void operator()(uint8_t* address) const { ReleasePages(address, Count); }
    };

    std::unique_ptr<uint8_t, RELEASER> data_;
};
