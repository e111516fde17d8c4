#include "shell/support/handle_numbers.h"

#include "base/tree.h"
#include "shell/support/handle_database.h"
#include "shell/support/number_text.h"

namespace shell {
namespace {

struct HANDLE_NUMBER_ENTRY {
    EFI_HANDLE Handle;
    size_t Number;
};

int Compare(uint64_t a, uint64_t b)
{
    return a == b ? 0 : a < b ? -1 : 1;
}

struct BY_HANDLE {
    int operator()(const HANDLE_NUMBER_ENTRY& a, const HANDLE_NUMBER_ENTRY& b) const
    {
        return Compare(AddressOf(a.Handle), AddressOf(b.Handle));
    }
};

struct BY_NUMBER {
    int operator()(size_t number, const HANDLE_NUMBER_ENTRY& b) const
    {
        return Compare(number, b.Number);
    }
    int operator()(const HANDLE_NUMBER_ENTRY& a, const HANDLE_NUMBER_ENTRY& b) const
    {
        return Compare(a.Number, b.Number);
    }
};

// Drivers come and go, and each visit leaves handles behind that are gone; what the two trees
// know of those is swept out whenever they have doubled, so they stay the size of the database.
constexpr size_t kFirstSweep = 64;

constinit BALANCED_TREE<HANDLE_NUMBER_ENTRY, BY_HANDLE> gNumberOfHandle;
constinit BALANCED_TREE<HANDLE_NUMBER_ENTRY, BY_NUMBER> gHandleOfNumber;
constinit size_t gNextNumber = 1;
constinit size_t gKnown = 0;
constinit size_t gSweepAt = kFirstSweep;

// Running out of memory says nothing about the handle.
bool IsGone(EFI_HANDLE handle)
{
    const EFI_STATUS status = ProtocolsOn(handle).Status();
    return IsError(status) && status != EFI_OUT_OF_RESOURCES;
}

void Forget(decltype(gNumberOfHandle)::NODE* known)
{
    const HANDLE_NUMBER_ENTRY entry = gNumberOfHandle.DeleteNode(known);
    gHandleOfNumber.DeleteNode(gHandleOfNumber.FindKey(entry.Number));
    gKnown--;
}

void SweepGoneHandles()
{
    for (auto* node = gNumberOfHandle.FirstNode(); node;) {
        auto* next = gNumberOfHandle.NodeAfter(node);
        if (IsGone(node->Item.Handle))
            Forget(node);
        node = next;
    }
    gSweepAt = std::max(kFirstSweep, 2 * gKnown);
}

size_t GiveNextNumber(EFI_HANDLE handle)
{
    if (gKnown >= gSweepAt)
        SweepGoneHandles();
    const HANDLE_NUMBER_ENTRY entry = {handle, gNextNumber};
    const auto byHandle = gNumberOfHandle.InsertItem(entry);
    if (IsError(byHandle.Status))
        return 0;
    if (IsError(gHandleOfNumber.InsertItem(entry).Status)) {
        gNumberOfHandle.DeleteNode(byHandle.Node);
        return 0;
    }
    gKnown++;
    return gNextNumber++;
}

void BuildHandleNumberList()
{
    if (!gNumberOfHandle.IsEmpty())
        return;
    for (EFI_HANDLE handle : HandleArrayFor(nullptr))
        GiveNextNumber(handle);
}

} // namespace

size_t HandleToNumber(EFI_HANDLE handle)
{
    if (!handle)
        return 0;
    BuildHandleNumberList();
    auto* known = gNumberOfHandle.FindKey(HANDLE_NUMBER_ENTRY{handle});
    if (!IsGone(handle))
        return known ? known->Item.Number : GiveNextNumber(handle);
    if (known)
        Forget(known);
    return 0;
}

EFI_HANDLE NumberToHandle(uint64_t number)
{
    BuildHandleNumberList();
    const auto* known = gHandleOfNumber.FindKey(number);
    if (!known)
        return nullptr;
    EFI_HANDLE handle = known->Item.Handle;
    return HandleToNumber(handle) == number ? handle : nullptr;
}

EFI_HANDLE TextToHandle(WideView number)
{
    return NumberToHandle(ConvertNumberText(number, {.Hex = true}).ValueOr(0));
}

size_t NextHandleNumber()
{
    BuildHandleNumberList();
    return gNextNumber;
}

void ForgetHandleNumbers()
{
    gNumberOfHandle.Clear();
    gHandleOfNumber.Clear();
    gNextNumber = 1;
    gKnown = 0;
    gSweepAt = kFirstSweep;
}

} // namespace shell
