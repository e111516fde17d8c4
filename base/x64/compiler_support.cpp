// The few routines that the compiler and the header-only standard library count on.
#include "base/image.h"
#include "base/memory.h"
#include "base/text.h"

extern "C" {

void* memcpy(void* destination, const void* source, size_t length)
{
    return MoveBytes(destination, source, length);
}

void* memmove(void* destination, const void* source, size_t length)
{
    return MoveBytes(destination, source, length);
}

void* memset(void* buffer, int value, size_t length)
{
    return FillBytes(buffer, length, static_cast<uint8_t>(value));
}

int memcmp(const void* a, const void* b, size_t length)
{
    return static_cast<int>(CompareBytes(a, b, length));
}

void* memchr(const void* buffer, int value, size_t length)
{
    for (const uint8_t& byte : BytesAt(buffer, length)) {
        if (byte == static_cast<uint8_t>(value))
            return const_cast<uint8_t*>(&byte);
    }
    return nullptr;
}

size_t strlen(const char* text)
{
    return NarrowLength(text);
}

void __cxa_pure_virtual()
{
    Fatal("pure virtual call");
}

void abort()
{
    Fatal("abort");
}

} // extern "C"

// A virtual destructor refers to it, but objects are freed by their PoolPtr.
void operator delete(void*) noexcept
{
    Fatal("operator delete");
}

void std::__throw_out_of_range_fmt(const char*, ...)
{
    Fatal("index out of range");
}
