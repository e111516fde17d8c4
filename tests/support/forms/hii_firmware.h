// The stand-in's HII protocols on just enough firmware for a form driver that is linked into the
// test: a table of protocols, variables, and one event for the arrival of a protocol.
#pragma once

#include "tests/support/fake_firmware.h"

// Its state is the process's, so there is one for each test.
class HiiFirmware : public FakeFirmware {
public:
    HiiFirmware();
    ~HiiFirmware();
};
