#include "standin/console/key_decoder.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "standin/console/characters.h"

namespace standin::console {
namespace {

struct KEY_SEQUENCE {
    NarrowView Text;
    EFI_SCAN_CODE ScanCode;
};

// clang-format off
constexpr KEY_SEQUENCE kSequences[] = {
    {"[A", SCAN_UP},      {"[B", SCAN_DOWN},    {"[C", SCAN_RIGHT},    {"[D", SCAN_LEFT},
    {"OA", SCAN_UP},      {"OB", SCAN_DOWN},    {"OC", SCAN_RIGHT},    {"OD", SCAN_LEFT},
    {"[H", SCAN_HOME},    {"OH", SCAN_HOME},    {"[1~", SCAN_HOME},    {"[7~", SCAN_HOME},
    {"[F", SCAN_END},     {"OF", SCAN_END},     {"[4~", SCAN_END},     {"[8~", SCAN_END},
    {"[2~", SCAN_INSERT}, {"[3~", SCAN_DELETE}, {"[5~", SCAN_PAGE_UP}, {"[6~", SCAN_PAGE_DOWN},
    {"OP", SCAN_F1},      {"OQ", SCAN_F2},      {"OR", SCAN_F3},       {"OS", SCAN_F4},
    {"[11~", SCAN_F1},    {"[12~", SCAN_F2},    {"[13~", SCAN_F3},     {"[14~", SCAN_F4},
    {"[15~", SCAN_F5},    {"[17~", SCAN_F6},    {"[18~", SCAN_F7},     {"[19~", SCAN_F8},
    {"[20~", SCAN_F9},    {"[21~", SCAN_F10},   {"[23~", SCAN_F11},    {"[24~", SCAN_F12},

    // The Linux console.
    {"[[A", SCAN_F1}, {"[[B", SCAN_F2}, {"[[C", SCAN_F3}, {"[[D", SCAN_F4}, {"[[E", SCAN_F5},
};
// clang-format on

bool IsFinalByte(uint8_t byte)
{
    return byte >= '@' && byte <= '~';
}

} // namespace

void KeyDecoder::Emit(EFI_INPUT_KEY key, uint32_t shiftState)
{
    keys_[keyCount_++] = {.Key = key,
                          .KeyState = {.KeyShiftState = shiftState, .KeyToggleState = 0}};
}

void KeyDecoder::Begin(uint8_t byte)
{
    state_ = STATE::Ground;
    const size_t length = std::countl_one(byte);
    if (byte == kEscape) {
        state_ = STATE::Escape;
    } else if (byte == kDelete) {
        Emit({SCAN_NULL, CHAR_BACKSPACE});
    } else if (byte == ControlCode('c') || byte == ControlCode('s')) {
        // Programs ask to be notified of break and pause as a keyboard would report them.
        Emit({SCAN_NULL, byte == ControlCode('c') ? u'c' : u's'},
             EFI_SHIFT_STATE_VALID | EFI_LEFT_CONTROL_PRESSED);
    } else if (length == 0 && byte != 0) {
        Emit({SCAN_NULL, byte});
    } else if (length >= 2 && length < std::size(kSmallestUtf8Character)) {
        state_ = STATE::Character;
        character_ = byte & UINT8_MAX >> length;
        smallestCharacter_ = kSmallestUtf8Character[length];
        missingBytes_ = length - 1;
    }
}

void KeyDecoder::ContinueCharacter(uint8_t byte)
{
    if ((byte & ~kUtf8PayloadMask) != kUtf8Continuation) {
        Begin(byte);
        return;
    }
    character_ = character_ << kUtf8PayloadBits | (byte & kUtf8PayloadMask);
    if (--missingBytes_ > 0)
        return;
    state_ = STATE::Ground;
    if (character_ >= smallestCharacter_ && IsUcs2(character_))
        Emit({SCAN_NULL, static_cast<char16_t>(character_)});
}

void KeyDecoder::ContinueEscape(uint8_t byte)
{
    if (byte != '[' && byte != 'O') {
        Emit({SCAN_ESC, 0});
        Begin(byte);
        return;
    }
    state_ = STATE::Sequence;
    sequence_[0] = static_cast<char>(byte);
    sequenceLength_ = 1;
    inModifiers_ = false;
}

// A sequence that is not known is swallowed whole, so that none of it gets typed.
void KeyDecoder::ContinueSequence(uint8_t byte)
{
    if (byte < ' ' || byte >= kDelete) {
        Begin(byte);
        return;
    }

    // "[3;5~" is Delete with Ctrl, and "[1;5A" is Up with Ctrl.
    if (inModifiers_ && IsFinalByte(byte) && byte != '~')
        sequenceLength_ = 1;
    inModifiers_ = !IsFinalByte(byte) && (inModifiers_ || byte == ';');
    if (!inModifiers_ && sequenceLength_ < sequence_.size())
        sequence_[sequenceLength_++] = static_cast<char>(byte);

    const NarrowView text(sequence_.data(), sequenceLength_);
    if (!IsFinalByte(byte) || text == "[[")
        return;
    state_ = STATE::Ground;
    const auto* known = std::ranges::find(kSequences, text, &KEY_SEQUENCE::Text);
    if (known != std::end(kSequences))
        Emit({known->ScanCode, 0});
}

std::span<const EFI_KEY_DATA> KeyDecoder::Feed(uint8_t byte)
{
    keyCount_ = 0;
    switch (state_) {
    case STATE::Ground:
        Begin(byte);
        break;
    case STATE::Character:
        ContinueCharacter(byte);
        break;
    case STATE::Escape:
        ContinueEscape(byte);
        break;
    case STATE::Sequence:
        ContinueSequence(byte);
        break;
    }
    return std::span(keys_).first(keyCount_);
}

std::span<const EFI_KEY_DATA> KeyDecoder::Finish()
{
    keyCount_ = 0;
    if (std::exchange(state_, STATE::Ground) == STATE::Escape)
        Emit({SCAN_ESC, 0});
    return std::span(keys_).first(keyCount_);
}

} // namespace standin::console
