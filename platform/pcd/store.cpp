#include "platform/pcd/store.h"

#include "platform/pcd/variables.h"

namespace pcd {
namespace {

constexpr EFI_GUID gVpdBaseSpaceGuid = "a1aff049-fdeb-442a-b320-13ab4cb72bbc"_guid;
constexpr TOKEN_NAME kVpdBaseSetting = {&gVpdBaseSpaceGuid, 0x30006};

// Where the vital product data is unless that setting says otherwise.
constexpr uint64_t kDefaultVpdBase = 0;

EFI_STATUS CheckSize(const ENTRY& entry, VALUE_FORM form, size_t& size)
{
    if (form == VALUE_FORM::Fixed)
        return Require(size == entry.Size(), EFI_INVALID_PARAMETER);
    TRY(Require(entry.Word.IsPointer(), EFI_INVALID_PARAMETER));
    if (size <= entry.MaxSize())
        return EFI_SUCCESS;
    size = entry.MaxSize();
    return EFI_INVALID_PARAMETER;
}

} // namespace

EFI_STATUS Store::Load(DATABASE_SOURCES sources)
{
    TRY(catalogue_.LoadPcdDatabases(std::move(sources)));
    TRY(Allocated(states_.Resize(catalogue_.TokenCount())));
    for (size_t token = 1; token <= catalogue_.TokenCount(); token++) {
        if (const auto entry = catalogue_.EntryOf(token); entry && entry->Variable)
            states_[token - 1].LastRead =
                TRY(Allocated(PoolArray<uint8_t>::Allocate(entry->MaxSize())));
    }

    const uint64_t vpdBase = GetNumber(kVpdBaseSetting);
    vpdBase_ = vpdBase != 0 ? vpdBase : kDefaultVpdBase;
    return EFI_SUCCESS;
}

size_t Store::LocalToken(TOKEN_NAME name) const
{
    return name.Space ? catalogue_.ExTokenToLocal(name.Space, name.Number) : name.Number;
}

Store::TOKEN_STATE* Store::StateOf(TOKEN_NAME name) const
{
    const size_t token = LocalToken(name);
    return token == kNoToken || token > states_.Size() ? nullptr : &states_[token - 1];
}

size_t Store::GetSize(TOKEN_NAME name) const
{
    const std::optional<ENTRY> entry = catalogue_.EntryOf(LocalToken(name));
    return entry ? entry->Size() : 0;
}

MutableBytes Store::FetchPcdValue(TOKEN_NAME name)
{
    const std::optional<ENTRY> entry = catalogue_.EntryOf(LocalToken(name));
    if (entry && entry->VpdOffset && vpdBase_ != 0)
        return MutableBytesAt(PointerTo(vpdBase_ + *entry->VpdOffset), entry->Size());
    if (!entry || !entry->Storage)
        return {};
    if (!entry->Variable)
        return entry->Storage->first(entry->Size());

    const MutableBytes room = StateOf(name)->LastRead;
    const MutableBytes value = room.first(std::min(room.size(), entry->Size()));
    ReadHiiVariable(*entry, value);
    return value;
}

void* Store::GetPointer(TOKEN_NAME name)
{
    const AcquiredTplGuard locked(lock_);
    return FetchPcdValue(name).data();
}

uint64_t Store::GetNumber(TOKEN_NAME name)
{
    const AcquiredTplGuard locked(lock_);
    uint64_t number = 0;
    CopyBytes(MutableBytesOf(number), FetchPcdValue(name));
    return number;
}

EFI_STATUS Store::StorePcdValue(TOKEN_NAME name, VALUE_FORM form, const void* data, size_t& size)
{
    const size_t token = LocalToken(name);
    const ENTRY entry = TRY(Require(catalogue_.EntryOf(token), EFI_NOT_FOUND));
    TRY(Require(data || size == 0, EFI_INVALID_PARAMETER));

    // Those who watch a token space also hear of writes that are then refused.
    const Bytes value = BytesAt(data, size);
    if (name.Space)
        RunCallbacks(name, value);
    TRY(CheckSize(entry, form, size));
    if (!name.Space && catalogue_.IsPlainToken(token))
        RunCallbacks(name, value);
    return Write(entry, value);
}

EFI_STATUS Store::Write(const ENTRY& entry, Bytes value)
{
    const AcquiredTplGuard locked(lock_);
    TRY(Require(!entry.VpdOffset, EFI_INVALID_PARAMETER));
    const MutableBytes storage = TRY(Require(entry.Storage, EFI_NOT_FOUND));
    if (entry.Variable)
        TRY(WriteHiiVariable(catalogue_, *entry.Variable, value));
    else
        CopyBytes(storage, value);
    if (entry.Sizes)
        entry.Sizes->CurrentSize = static_cast<uint16_t>(value.size());
    return EFI_SUCCESS;
}

void Store::RunCallbacks(TOKEN_NAME name, Bytes value) const
{
    for (const PCD_CALLBACK_NODE& node : StateOf(name)->Callbacks)
        node.Callback(name.Space, name.Number, value.data(), value.size());
}

Store::PCD_CALLBACK_NODE* Store::TOKEN_STATE::Find(PCD_CALLBACK callback) const
{
    return Callbacks.Find([callback](auto& node) { return node.Callback == callback; });
}

EFI_STATUS Store::CallbackOnSet(TOKEN_NAME name, PCD_CALLBACK callback)
{
    TRY(Require(callback, EFI_INVALID_PARAMETER));
    const AcquiredTplGuard locked(lock_);
    TOKEN_STATE* state = TRY(Require(StateOf(name), EFI_NOT_FOUND));
    if (state->Find(callback))
        return EFI_SUCCESS;
    auto node = TRY(Allocated(PoolNew<PCD_CALLBACK_NODE>(LINK_NODE(), callback)));
    state->Callbacks.InsertBack(std::move(node));
    return EFI_SUCCESS;
}

EFI_STATUS Store::CancelCallback(TOKEN_NAME name, PCD_CALLBACK callback)
{
    TRY(Require(callback, EFI_INVALID_PARAMETER));
    const AcquiredTplGuard locked(lock_);
    TOKEN_STATE* state = TRY(Require(StateOf(name), EFI_NOT_FOUND));
    PCD_CALLBACK_NODE* node = TRY(Require(state->Find(callback), EFI_INVALID_PARAMETER));
    state->Callbacks.Remove(*node);
    return EFI_SUCCESS;
}

} // namespace pcd
