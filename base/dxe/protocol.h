// Finding, opening and installing protocols. A protocol's structure names its GUID as kGuid; one
// that serves several GUIDs is given the GUID as well.
#pragma once

#include "base/dxe/pool.h"

template <typename PROTOCOL>
PROTOCOL* LocateProtocolOrNull(const EFI_GUID& guid = PROTOCOL::kGuid)
{
    void* interface = nullptr;
    const EFI_STATUS status = gBootServices->LocateProtocol(&guid, nullptr, &interface);
    return IsError(status) ? nullptr : static_cast<PROTOCOL*>(interface);
}

// For a protocol that never goes away: located on first use and kept. Null while it is absent.
template <typename PROTOCOL>
PROTOCOL* KeptProtocol()
{
    static constinit PROTOCOL* kept = nullptr;
    if (!kept)
        kept = LocateProtocolOrNull<PROTOCOL>();
    return kept;
}

// Null when the handle lacks the protocol.
template <typename PROTOCOL>
PROTOCOL* ProtocolOn(EFI_HANDLE handle, const EFI_GUID& guid = PROTOCOL::kGuid)
{
    void* interface = nullptr;
    const EFI_STATUS status = gBootServices->HandleProtocol(handle, &guid, &interface);
    return IsError(status) ? nullptr : static_cast<PROTOCOL*>(interface);
}

bool HasProtocol(EFI_HANDLE handle, const EFI_GUID& guid);

// EFI_NOT_FOUND when there is none.
Result<PoolArray<EFI_HANDLE>> LocateHandles(const EFI_GUID& protocol);
Result<PoolArray<EFI_HANDLE>> LocateAllHandles();

// For walks that treat every failure as "none".
inline PoolArray<EFI_HANDLE> HandlesWith(const EFI_GUID& protocol)
{
    return LocateHandles(protocol).ValueOr({});
}

// The handle with `protocol` that is nearest to the end of `path`, which moves on to the rest.
Result<EFI_HANDLE> LocateDevice(const EFI_GUID& protocol, const EFI_DEVICE_PATH_PROTOCOL*& path);

Result<PoolArray<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY>> OpenRecordsOf(EFI_HANDLE handle,
                                                                     const EFI_GUID& protocol);

// Owns an entry in a protocol's list of users.
class OpenRecord {
public:
    constexpr OpenRecord() = default;
    OpenRecord(OpenRecord&& other) : opened_(std::exchange(other.opened_, {})) {}
    OpenRecord& operator=(OpenRecord&& other)
    {
        Close();
        opened_ = std::exchange(other.opened_, {});
        return *this;
    }
    ~OpenRecord() { Close(); }

    explicit operator bool() const { return opened_.Handle != nullptr; }
    EFI_HANDLE Handle() const { return opened_.Handle; }
    void Close();

protected:
    EFI_STATUS Open(EFI_HANDLE handle, const EFI_GUID& guid, EFI_HANDLE agent,
                    EFI_HANDLE controller, uint32_t attributes);
    void* Interface() const { return opened_.Interface; }

private:
    struct {
        EFI_HANDLE Handle;
        const EFI_GUID* Guid;
        EFI_HANDLE Agent;
        EFI_HANDLE Controller;
        void* Interface;
    } opened_ = {};
};

// A protocol that stays open until its owner goes. The GUID must live as long.
template <typename PROTOCOL>
class OpenedProtocol : public OpenRecord {
public:
    static Result<OpenedProtocol> Open(EFI_HANDLE handle, EFI_HANDLE agent, EFI_HANDLE controller,
                                       uint32_t attributes, const EFI_GUID& guid = PROTOCOL::kGuid)
    {
        OpenedProtocol opened;
        TRY(opened.OpenRecord::Open(handle, guid, agent, controller, attributes));
        return opened;
    }

    // As the driver `agent` that manages `controller`.
    static Result<OpenedProtocol> ByDriver(EFI_HANDLE controller, EFI_HANDLE agent,
                                           const EFI_GUID& guid = PROTOCOL::kGuid)
    {
        return Open(controller, agent, controller, EFI_OPEN_PROTOCOL_BY_DRIVER, guid);
    }

    // Marks `child` as a child of `controller`.
    static Result<OpenedProtocol> ByChild(EFI_HANDLE controller, EFI_HANDLE agent, EFI_HANDLE child,
                                          const EFI_GUID& guid = PROTOCOL::kGuid)
    {
        return Open(controller, agent, child, EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER, guid);
    }

    PROTOCOL* Get() const { return static_cast<PROTOCOL*>(Interface()); }
    PROTOCOL* operator->() const { return Get(); }
};

// An interface to install or uninstall: `&disk.BlockIo`, or `{guid, pointer}`.
struct PROTOCOL_INTERFACE {
    const EFI_GUID* Guid = nullptr;
    const void* Interface = nullptr;

    constexpr PROTOCOL_INTERFACE() = default;
    constexpr PROTOCOL_INTERFACE(const EFI_GUID& guid, const void* interface)
        : Guid(&guid), Interface(interface)
    {}

    template <typename PROTOCOL>
    constexpr PROTOCOL_INTERFACE(const PROTOCOL* interface)
        : Guid(&PROTOCOL::kGuid), Interface(interface)
    {}
};

constexpr size_t kMaxProtocolsAtOnce = 6;

// All or none of at most kMaxProtocolsAtOnce; an empty entry ends the list early. A null `handle`
// becomes a new one. Uninstalling can be refused, so no destructor does it.
EFI_STATUS InstallProtocols(EFI_HANDLE& handle,
                            std::initializer_list<PROTOCOL_INTERFACE> protocols);
EFI_STATUS UninstallProtocols(EFI_HANDLE handle,
                              std::initializer_list<PROTOCOL_INTERFACE> protocols);
