#include "standin/support/path_utilities.h"

#include "base/byte_reader.h"

namespace standin::support {
namespace {

// The nodes before the end. A null path has none, and a malformed one gives nothing.
std::optional<Bytes> BodyOf(DpView path)
{
    const Bytes whole = DpBytes(path);
    if (whole.empty())
        return path ? std::nullopt : std::optional(whole);
    return whole.first(whole.size() - sizeof(kEndOfPath));
}

DpView EndOfFirstInstance(DpView validPath)
{
    DpView node = validPath;
    while (!DpIsEndType(node))
        node = DpNextNode(node);
    return node;
}

// A new path of these runs of nodes; null if one of them is malformed.
PATH* Join(std::initializer_list<std::optional<Bytes>> runs)
{
    size_t size = sizeof(kEndOfPath);
    for (const std::optional<Bytes>& run : runs) {
        if (!run)
            return nullptr;
        size += run->size();
    }

    auto path = PoolArray<uint8_t>::AllocateUncleared(size);
    ByteWriter writer(path.Span());
    for (const std::optional<Bytes>& run : runs)
        writer.Write(*run);
    writer.Write(kEndOfPath);
    return reinterpret_cast<PATH*>(path.Release());
}

PATH* Duplicate(DpView path)
{
    return path ? Join({BodyOf(path)}) : nullptr;
}

PATH* AppendPath(DpView first, DpView second)
{
    return Join({BodyOf(first), BodyOf(second)});
}

PATH* AppendNode(DpView path, DpView node)
{
    if (!node || DpIsEndOfPath(node))
        return Join({BodyOf(path)});
    return node->Length >= sizeof(PATH) ? Join({BodyOf(path), BytesAt(node, node->Length)})
                                        : nullptr;
}

PATH* AppendInstance(DpView path, DpView instance)
{
    if (!path || !instance)
        return Duplicate(instance);
    return Join({BodyOf(path), BytesOf(kEndOfInstance), BodyOf(instance)});
}

PATH* TakeInstance(DpView* rest, size_t* instanceSize)
{
    if (instanceSize)
        *instanceSize = 0;
    if (!rest || DpByteSize(*rest) == 0)
        return nullptr;

    const DpView end = EndOfFirstInstance(*rest);
    const Bytes nodes = BytesAt(*rest, AddressOf(end) - AddressOf(*rest));
    PATH* instance = Join({nodes});
    if (!instance)
        return nullptr;
    *rest = DpIsEndOfPath(end) ? nullptr : DpNextNode(end);
    if (instanceSize)
        *instanceSize = nodes.size() + sizeof(kEndOfPath);
    return instance;
}

bool IsMultiInstance(DpView path)
{
    return DpByteSize(path) > 0 && !DpIsEndOfPath(EndOfFirstInstance(path));
}

PATH* CreateNode(uint8_t type, uint8_t subType, uint16_t length)
{
    auto* node = static_cast<PATH*>(length >= sizeof(PATH) ? PoolAllocZeroed(length) : nullptr);
    if (node)
        *node = {type, subType, length};
    return node;
}

} // namespace

constinit EFI_DEVICE_PATH_UTILITIES_PROTOCOL gPathUtilities = {
    .GetDevicePathSize = DpByteSize,
    .DuplicateDevicePath = Duplicate,
    .AppendDevicePath = AppendPath,
    .AppendDeviceNode = AppendNode,
    .AppendDevicePathInstance = AppendInstance,
    .GetNextDevicePathInstance = TakeInstance,
    .IsDevicePathMultiInstance = IsMultiInstance,
    .CreateDeviceNode = CreateNode,
};

} // namespace standin::support
