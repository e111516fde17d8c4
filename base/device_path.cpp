#include "base/device_path.h"

#include "base/byte_reader.h"

namespace {

bool IsUnterminatedFileName(DpView node)
{
    const auto* file = DpNodeAs<FILE_PATH_DEVICE_PATH>(node);
    if (!file)
        return false;
    const Bytes name = DpNodeData(*file);
    return name.size() < sizeof(char16_t) || !IsAllZeroBytes(name.last(sizeof(char16_t)));
}

// 0 unless the path is valid.
size_t MeasurePath(DpView path, size_t limit)
{
    size_t size = 0;
    for (DpView node = path; node && FitsWithin(size, sizeof(*node), limit);
         node = DpNextNode(node)) {
        if (node->Length < sizeof(*node) || !FitsWithin(size, node->Length, limit) ||
            IsUnterminatedFileName(node))
            break;
        size += node->Length;
        if (DpIsEndOfPath(node))
            return node->Length == sizeof(*node) ? size : 0;
    }
    return 0;
}

} // namespace

DpOwner DpOfNode(Bytes fixed, Bytes data)
{
    if (!FitsWithin(fixed.size(), data.size(), UINT16_MAX))
        return nullptr;
    const size_t length = fixed.size() + data.size();
    const size_t size = length + sizeof(kEndOfPath);
    DpOwner path(static_cast<EFI_DEVICE_PATH_PROTOCOL*>(PoolAlloc(size)));
    if (path) {
        ByteWriter(MutableBytesAt(path.get(), size)).Write(fixed).Write(data).Write(kEndOfPath);
        path->Length = static_cast<uint16_t>(length);
    }
    return path;
}

DpOwner DpCutBefore(DpView path, DpView node)
{
    const Bytes nodes = DpBytesBefore(path, node);
    auto cut = PoolArray<uint8_t>::AllocateUncleared(nodes.size() + sizeof(kEndOfPath));
    ByteWriter(cut).Write(nodes).Write(kEndOfPath);
    return DpOwner(reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(cut.Release()));
}

const EFI_GUID* DpFvFileGuid(DpView node)
{
    const auto* file = DpNodeAs<FV_FILE_DEVICE_PATH>(node);
    return file ? &file->FvFileName : nullptr;
}

Bytes DpMacAddressBytes(const MAC_ADDRESS_DEVICE_PATH& node)
{
    // Interface types are the hardware types of ARP.
    constexpr uint8_t kEthernet = 1;
    constexpr size_t kEthernetAddressSize = 6;
    const Bytes address = BytesOf(node.MacAddress);
    return node.IfType <= kEthernet ? address.first(kEthernetAddressSize) : address;
}

bool DpIsValid(DpView path, size_t maxBytes)
{
    return MeasurePath(path, maxBytes == 0 ? SIZE_MAX : maxBytes) != 0;
}

size_t DpByteSize(DpView path)
{
    return MeasurePath(path, SIZE_MAX);
}
