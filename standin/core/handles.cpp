#include "standin/core/handles.h"

namespace standin::core {

constinit OwningList<&HANDLE::Link> gHandles;
constinit OwningList<&PROTOCOL::Link> gProtocols;

namespace {

// A handle's value is its serial number above its slot, aligned as a pointer would be.
constexpr unsigned kSlotShift = 3;
constexpr unsigned kSlotBits = 13;

constinit Array<HANDLE*> gSlots;
constinit uint64_t gHandlesMade = 0;

size_t SlotOf(EFI_HANDLE handle)
{
    return BitField(AddressOf(handle), kSlotShift, kSlotBits);
}

} // namespace

HANDLE* FindHandle(EFI_HANDLE handle)
{
    HANDLE* found = SlotOf(handle) < gSlots.Size() ? gSlots[SlotOf(handle)] : nullptr;
    return found && found->Value == handle ? found : nullptr;
}

HANDLE* NewHandle()
{
    const size_t slot = std::find(gSlots.begin(), gSlots.end(), nullptr) - gSlots.begin();
    PoolPtr<HANDLE> handle = PoolNew<HANDLE>();
    if (!handle || slot >> kSlotBits != 0 || !gSlots.Resize(std::max(gSlots.Size(), slot + 1)))
        return nullptr;
    handle->Value = PointerTo((++gHandlesMade << kSlotBits | slot) << kSlotShift);
    return gSlots[slot] = &gHandles.InsertBack(std::move(handle));
}

void DeleteHandle(HANDLE& handle)
{
    ForgetOpensBy(handle.Value);
    gSlots[SlotOf(handle.Value)] = nullptr;
    gHandles.Remove(handle);
}

PROTOCOL* FindProtocol(const EFI_GUID& guid)
{
    return gProtocols.Find([&guid](const PROTOCOL& protocol) { return protocol.Guid == guid; });
}

PROTOCOL* FindOrAddProtocol(const EFI_GUID& guid)
{
    if (PROTOCOL* known = FindProtocol(guid))
        return known;
    PoolPtr<PROTOCOL> protocol = PoolNew<PROTOCOL>();
    if (!protocol)
        return nullptr;
    protocol->Guid = guid;
    return &gProtocols.InsertBack(std::move(protocol));
}

Result<INTERFACE*> FindInterface(EFI_HANDLE handle, const EFI_GUID* guid, EFI_STATUS ifAbsent)
{
    const HANDLE* record = FindHandle(handle);
    if (!record || !guid)
        return EFI_INVALID_PARAMETER;
    return Require(record->Interfaces.Find([guid](const INTERFACE& interface) {
        return interface.Protocol->Guid == *guid;
    }),
                   ifAbsent);
}

void ForgetOpensBy(EFI_HANDLE user)
{
    for (HANDLE& handle : gHandles) {
        for (INTERFACE& interface : handle.Interfaces) {
            for (OPEN_RECORD& open : interface.Opens) {
                if (open.Entry.AgentHandle == user || open.Entry.ControllerHandle == user)
                    interface.Opens.Remove(open);
            }
        }
    }
}

} // namespace standin::core
