// Makes a child with PCI I/O of each function below the root bridge.
#include "base/driver/controller_driver.h"
#include "standin/pci/drivers.h"
#include "standin/pci/pci_io.h"
#include "standin/pci/root_bridge.h"

namespace standin::pci {
namespace {

DpOwner PathOf(const FUNCTION& function, DpView root)
{
    const DpOwner bridge = function.Bridge ? PathOf(*function.Bridge, root) : nullptr;
    if (function.Bridge && !bridge)
        return nullptr;
    const PCI_DEVICE_PATH node = {DpHeaderOf<PCI_DEVICE_PATH>(), function.Location.Function,
                                  function.Location.Device};
    return DpAppendNode(bridge ? bridge.get() : root, &node.Header);
}

class Bus : public Controller {
public:
    using TAKEN = EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL;
    static constexpr char16_t kDriverName[] = u"PCI Bus Driver";

    static bool Supports(EFI_HANDLE, TAKEN& rootBridge) { return TopologyBelow(rootBridge); }

    EFI_STATUS Start(TAKEN& rootBridge)
    {
        SetName(u"PCI Root Bridge");
        for (const FUNCTION& function : TopologyBelow(rootBridge)->Functions) {
            PoolPtr<PciIo> pciIo = TRY(Allocated(PoolNew<PciIo>(function)));
            TRY(AddChild(PathOf(function, DpOfHandle(Handle())), &pciIo->Protocol));
            TRY(Allocated(functions_.Append(std::move(pciIo))));
        }
        return EFI_SUCCESS;
    }

private:
    Array<PoolPtr<PciIo>> functions_;
};

} // namespace

EFI_STATUS InstallBusDriver()
{
    return ControllerDriver<Bus>::Install(gImageHandle);
}

} // namespace standin::pci
