// Simple Text Input and Input Ex on a serial line, which a timer polls.
#pragma once

#include "base/dxe/event.h"
#include "base/list.h"
#include "standin/console/key_decoder.h"
#include "uefi/protocol/serial_io.h"

namespace standin::console {

class Keyboard {
public:
    constexpr Keyboard();

    // Makes the events; once, before anything else.
    EFI_STATUS Start();

    constexpr EFI_SIMPLE_TEXT_INPUT_PROTOCOL& Protocol() { return protocol_; }
    constexpr EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL& ExtendedProtocol() { return extended_; }

    // Keys that were not read, and notifications, outlast a change of line.
    void Attach(EFI_SERIAL_IO_PROTOCOL* line);
    void Detach() { Attach(nullptr); }

private:
    struct SUBSCRIPTION {
        LINK_NODE Link;
        EFI_KEY_DATA Key;
        EFI_KEY_NOTIFY_FUNCTION Function;
    };

    EFI_STATUS Reset(bool extendedVerification);
    EFI_STATUS ReadKey(EFI_INPUT_KEY* key);
    EFI_STATUS ReadKeyWithState(EFI_KEY_DATA* key);
    EFI_STATUS Register(const EFI_KEY_DATA* key, EFI_KEY_NOTIFY_FUNCTION function, void** handle);
    EFI_STATUS Unregister(void* handle);

    static void OnWait(EFI_EVENT event, void* keyboard);
    void OnTimer();

    bool HasKey();
    bool HasRoom() const;
    void Receive();
    void Accept(std::span<const EFI_KEY_DATA> keys);
    void PollEvery(uint64_t period);

    EFI_SIMPLE_TEXT_INPUT_PROTOCOL protocol_;
    EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL extended_;
    EFI_SERIAL_IO_PROTOCOL* line_ = nullptr;
    Event timer_;
    size_t quickPollsLeft_ = 0;
    KeyDecoder decoder_;
    OwningList<&SUBSCRIPTION::Link> subscriptions_;

    // Long enough for a break key to be seen behind a pasted screenful.
    std::array<EFI_KEY_DATA, 2048> queue_ = {};
    size_t keysPut_ = 0;
    size_t keysTaken_ = 0;
};

constexpr Keyboard::Keyboard()
    : protocol_{
          .Reset = Forward<&Keyboard::protocol_, &Keyboard::Reset>,
          .ReadKeyStroke = Forward<&Keyboard::protocol_, &Keyboard::ReadKey>,
          .WaitForKey = nullptr,
      },
      extended_{
          .Reset = Forward<&Keyboard::extended_, &Keyboard::Reset>,
          .ReadKeyStrokeEx = Forward<&Keyboard::extended_, &Keyboard::ReadKeyWithState>,
          .WaitForKeyEx = nullptr,
          .SetState = Unsupported,
          .RegisterKeyNotify = Forward<&Keyboard::extended_, &Keyboard::Register>,
          .UnregisterKeyNotify = Forward<&Keyboard::extended_, &Keyboard::Unregister>,
      }
{}

} // namespace standin::console
