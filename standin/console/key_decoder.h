// Turns the bytes that a terminal sends into keys: UTF-8, and the escape sequences of the VT100 and
// its successors.
#pragma once

#include <array>
#include <optional>

#include "base/text.h"
#include "uefi/protocol/simple_text_input_ex.h"

namespace standin::console {

class KeyDecoder {
public:
    // A byte completes no key, one, or two when it shows that an Escape stood alone.
    static constexpr size_t kMostKeysPerByte = 2;

    // The result is valid until the next call.
    std::span<const EFI_KEY_DATA> Feed(uint8_t byte);

    // The line has fallen silent: an Escape was the key itself, and any other beginning is dropped.
    std::span<const EFI_KEY_DATA> Finish();

private:
    enum class STATE : uint8_t { Ground, Character, Escape, Sequence };

    void Emit(EFI_INPUT_KEY key, uint32_t shiftState = 0);
    void Begin(uint8_t byte);
    void ContinueCharacter(uint8_t byte);
    void ContinueEscape(uint8_t byte);
    void ContinueSequence(uint8_t byte);

    STATE state_ = STATE::Ground;

    char32_t character_ = 0;
    char32_t smallestCharacter_ = 0; // below which the encoding is overlong
    uint8_t missingBytes_ = 0;

    std::array<char, 8> sequence_ = {}; // what follows the Escape, without modifiers
    size_t sequenceLength_ = 0;
    bool inModifiers_ = false;

    std::array<EFI_KEY_DATA, kMostKeysPerByte> keys_ = {};
    size_t keyCount_ = 0;
};

} // namespace standin::console
