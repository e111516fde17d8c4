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

struct BY_HANDLE {
    int operator()(const HANDLE_NUMBER_ENTRY& a, const HANDLE_NUMBER_ENTRY& b) const
    {
        return a.Handle == b.Handle ? 0 : AddressOf(a.Handle) < AddressOf(b.Handle) ? -1 : 1;
    }
};

// The handle of number n is at n - 1, and null once it is known to be gone.
constinit HandleList gHandleOfNumber;
constinit BALANCED_TREE<HANDLE_NUMBER_ENTRY, BY_HANDLE> gNumberOfHandle;

size_t GiveNextNumber(EFI_HANDLE handle)
{
    const size_t number = gHandleOfNumber.Size() + 1;
    if (!gHandleOfNumber.Reserve(number) ||
        IsError(gNumberOfHandle.InsertItem({handle, number}).Status))
        return 0;
    (void)gHandleOfNumber.Append(handle);
    return number;
}

void BuildHandleNumberList()
{
    if (!gHandleOfNumber.IsEmpty())
        return;
    for (EFI_HANDLE handle : HandleArrayFor(nullptr))
        GiveNextNumber(handle);
}

// Running out of memory says nothing about the handle.
bool IsGone(EFI_HANDLE handle)
{
    const EFI_STATUS status = ProtocolsOn(handle).Status();
    return IsError(status) && status != EFI_OUT_OF_RESOURCES;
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
        gHandleOfNumber[gNumberOfHandle.DeleteNode(known).Number - 1] = nullptr;
    return 0;
}

EFI_HANDLE NumberToHandle(uint64_t number)
{
    if (number == 0 || number >= NextHandleNumber())
        return nullptr;
    EFI_HANDLE handle = gHandleOfNumber[number - 1];
    return HandleToNumber(handle) == number ? handle : nullptr;
}

EFI_HANDLE TextToHandle(WideView number)
{
    return NumberToHandle(ConvertNumberText(number, {.Hex = true}).ValueOr(0));
}

size_t NextHandleNumber()
{
    BuildHandleNumberList();
    return gHandleOfNumber.Size() + 1;
}

void ForgetHandleNumbers()
{
    gNumberOfHandle.Clear();
    gHandleOfNumber = {};
}

} // namespace shell
