// A growable array in pool memory. Growth doubles, and can fail: the array is then unchanged.
#pragma once

#include <algorithm>

#include "base/pool.h"

constexpr size_t kArraySmallestBytes = 64;

// How an array of trivially copyable elements grows: one routine for all of them.
bool GrowPlainArray(void*& data, size_t size, size_t& capacity, size_t wanted, size_t elementSize);

// Elements move when it grows, so keep records that others point to behind a PoolPtr.
template <typename T>
class Array {
public:
    constexpr Array() = default;
    Array(Array&& other) { Swap(other); }
    Array& operator=(Array&& other)
    {
        Array taken(std::move(other));
        Swap(taken);
        return *this;
    }
    ~Array()
    {
        Truncate(0);
        PoolRelease(data_);
    }

    T* Data() const { return data_; }
    size_t Size() const { return size_; }
    size_t Capacity() const { return capacity_; }
    bool IsEmpty() const { return size_ == 0; }
    std::span<T> Span() const { return {data_, size_}; }
    T& operator[](size_t index) const { return Span()[index]; }
    T& Back() const { return Span().back(); }
    T* begin() const { return data_; }
    T* end() const { return data_ + size_; }

    // Makes sure that the array can reach `capacity` elements without another allocation.
    [[nodiscard]] bool Reserve(size_t capacity) { return capacity <= capacity_ || Grow(capacity); }

    // New elements are zero.
    [[nodiscard]] bool Resize(size_t size)
    {
        if (!Reserve(size))
            return false;
        if constexpr (std::is_trivial_v<T>) {
            // One fill rather than an element at a time: strings grow this way.
            if (size > size_)
                ClearBytes(end(), (size - size_) * sizeof(T));
            size_ = std::max(size_, size);
        }
        for (; size_ < size; size_++)
            new (end()) T();
        Truncate(size);
        return true;
    }

    [[nodiscard]] bool Append(T element)
    {
        if (!Reserve(size_ + 1))
            return false;
        new (end()) T(std::move(element));
        size_++;
        return true;
    }

    [[nodiscard]] bool Insert(size_t index, T element)
    {
        if (!Append(std::move(element)))
            return false;
        std::rotate(begin() + index, end() - 1, end());
        return true;
    }

    // For plain elements, which must not lie in this array.
    [[nodiscard]] bool AppendAll(std::span<const T> elements) { return InsertAll(size_, elements); }

    [[nodiscard]] bool InsertAll(size_t index, std::span<const T> elements)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        if (!Reserve(size_ + elements.size()))
            return false;
        MoveBytes(data_ + index + elements.size(), data_ + index, (size_ - index) * sizeof(T));
        MoveBytes(data_ + index, elements.data(), elements.size_bytes());
        size_ += elements.size();
        return true;
    }

    void Remove(size_t index, size_t count = 1)
    {
        if (count > 0)
            Truncate(std::move(begin() + index + count, end(), begin() + index) - begin());
    }

    template <typename PREDICATE>
    void RemoveIf(PREDICATE unwanted)
    {
        Truncate(std::remove_if(begin(), end(), unwanted) - begin());
    }

    // Keeps the memory. Assign an empty array to give that back as well.
    void Truncate(size_t size)
    {
        while (size_ > size)
            std::destroy_at(data_ + --size_);
    }

    void Clear() { Truncate(0); }

    // Hands the buffer, which is null if the array never grew, to a caller who will free it.
    [[nodiscard]] T* Release()
    {
        size_ = capacity_ = 0;
        return std::exchange(data_, nullptr);
    }

    static Array Adopt(T* data, size_t size)
    {
        Array array;
        array.data_ = data;
        array.size_ = array.capacity_ = data ? size : 0;
        return array;
    }

private:
    void Swap(Array& other)
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

    bool Grow(size_t wanted)
    {
        if constexpr (std::is_trivially_copyable_v<T>) {
            void* data = data_;
            const bool grown = GrowPlainArray(data, size_, capacity_, wanted, sizeof(T));
            data_ = static_cast<T*>(data);
            return grown;
        }
        const size_t capacity = std::max({wanted, 2 * capacity_, kArraySmallestBytes / sizeof(T)});
        const std::optional<size_t> bytes = CheckedMultiply(capacity, sizeof(T));
        T* data = bytes ? static_cast<T*>(PoolAlloc(*bytes)) : nullptr;
        if (!data)
            return false;
        std::uninitialized_move(begin(), end(), data);
        std::destroy(begin(), end());
        PoolRelease(std::exchange(data_, data));
        capacity_ = capacity;
        return true;
    }

    T* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};
