// A serial port as a console: its line settings and the kind of terminal on it.
#pragma once

#include <array>

#include "base/dxe/device_path.h"
#include "bootmanager/maintenance/form_data.h"
#include "bootmanager/maintenance/texts.h"

namespace maintenance {

struct COM_CHOICE {
    Msg Text;
    uint32_t Value = 0; // in a UART node
};

struct COM_SETTING {
    COM_FIELD Field;
    Msg Prompt;
    std::span<const COM_CHOICE> Choices;
    uint8_t Default = 0;
};

// In the order of the page.
extern const std::array<COM_SETTING, kComFields> kComSettings;

// By COM_FIELD, an index of that setting's choices.
using ComAnswers = std::array<uint8_t, kComFields>;

struct TERMINAL {
    uint32_t Uid;
    DpOwner Port; // its UART node has the settings that the console variables ask for
    uint8_t Type = 0;
    std::array<bool, kConsoles> InUse = {};

    // Takes the settings of an instance of a console's variable, if that is about this port.
    void LearnFrom(DpView instance, CONSOLE console);

    ComAnswers Answers() const;

    // What a console variable lists for it. The answers must be among the choices.
    DpOwner PathWith(const ComAnswers& answers) const;

    // Takes the line settings that have been committed.
    void Adopt(const ComAnswers& answers);
};

// By their UID, with the line settings that the ports have now.
Result<Array<TERMINAL>> BuildTerminalMenu();

bool IsTerminalPath(DpView path);

} // namespace maintenance
