#include "standin/boot/device_order.h"

#include "base/byte_reader.h"
#include "base/parse.h"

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
    auto unranked = options.begin();
    while (!lines.empty()) {
        const NarrowView line = TakeField(lines, '\n');
        for (auto option = unranked; option != options.end(); ++option) {
            // The options between move one place back, behind it, and have all been looked at.
            if (LineNamesDevice(line, option->FilePath.get())) {
                std::rotate(unranked, option, option + 1);
                ++unranked;
            }
        }
    }
}

} // namespace standin::selection
