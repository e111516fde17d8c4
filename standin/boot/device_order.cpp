#include "standin/boot/device_order.h"

#include "base/byte_reader.h"
#include "base/parse.h"
#include "bootmanager/options/expand.h"

namespace standin::selection {
namespace {

// The one host bridge of q35 and pc, which QEMU names by its configuration ports.
constexpr NarrowView kHostBridge = "/pci@i0cf8/";

// Whether the segment's address, the hexadecimal numbers behind its '@' ("scsi@3" or "scsi@5,2"),
// is the node's device and function.
bool AddressIs(NarrowView segment, const PCI_DEVICE_PATH& node)
{
    const size_t at = segment.find('@');
    if (at == NarrowView::npos)
        return false;
    NarrowView address = segment.substr(at + 1);
    const bool hasFunction = address.find(',') != NarrowView::npos;
    const std::optional<uint64_t> device = NarrowWholeHex(TakeField(address, ','));
    const std::optional<uint64_t> function =
        hasFunction ? NarrowWholeHex(address) : std::optional<uint64_t>(0);
    return device == node.Device && function == node.Function;
}

bool IsHostBridge(DpView node)
{
    const auto* root = DpNodeAs<ACPI_HID_DEVICE_PATH>(node);
    return root && root->HID == PnpId(kPnpPciRoot) && root->UID == 0;
}

} // namespace

bool LineNamesDevice(NarrowView line, DpView path)
{
    if (!line.starts_with(kHostBridge) || !IsHostBridge(path))
        return false;
    line.remove_prefix(kHostBridge.size());
    size_t matched = 0;
    for (DpView node : DpNodes(DpNextNode(path))) {
        const auto* pci = DpNodeAs<PCI_DEVICE_PATH>(node);
        if (!pci)
            break;
        if (!AddressIs(TakeField(line, '/'), *pci))
            return false;
        matched++;
    }
    return matched > 0;
}

void RankByDeviceOrder(std::span<boot::LOAD_OPTION_RECORD> options, Bytes bootOrderFile)
{
    NarrowView lines = TextIn<char>(bootOrderFile);
    // Looking a short form up opens files, which a machine without boot indices is spared.
    if (lines.find(kHostBridge) == NarrowView::npos)
        return;
    // Without the memory to look them up once, short forms keep their places and the rest ranks.
    const PoolArray<DpView> holders = PoolArray<DpView>::Allocate(options.size());
    for (size_t index = 0; holders && index < options.size(); index++)
        holders[index] = boot::DeviceHolding(options[index].FilePath.get());
    const auto holderOf = [&](size_t index) {
        return holders ? holders[index] : DpView(options[index].FilePath.get());
    };

    size_t unranked = 0;
    while (!lines.empty()) {
        const NarrowView line = TakeField(lines, '\n');
        for (size_t index = unranked; index < options.size(); index++) {
            if (!LineNamesDevice(line, holderOf(index)))
                continue;
            // The options between move one place back, behind it, and have all been looked at.
            const auto moveToUnranked = [&](auto items) {
                std::rotate(&items[unranked], &items[index], &items[index] + 1);
            };
            moveToUnranked(options);
            if (holders)
                moveToUnranked(holders.Span());
            unranked++;
        }
    }
}

} // namespace standin::selection
