#include "pei/s3resume/processor.h"

#include "base/machine.h"
#include "pei/lib/segments.h"

namespace s3resume {

uint16_t CodeSelector()
{
    return pei::kCode64Selector;
}

void LoadSegments() {}

void SwitchStack(uint64_t entryPoint, uint64_t, const void* first, const void* second)
{
    reinterpret_cast<void (*)(const void*, const void*)>(entryPoint)(first, second);
    HaltForever();
}

void LeaveLongMode(uint32_t)
{
    HaltForever();
}

} // namespace s3resume
