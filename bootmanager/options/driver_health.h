// Letting drivers mend their controllers before a boot.
#pragma once

namespace boot {

// Repairs, shows forms and reconnects as the drivers ask, and resets the machine if one needs that.
void RepairAllControllers();

} // namespace boot
