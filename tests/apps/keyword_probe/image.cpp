// Reads the keywords it is given, of the "x-UEFI-ns" name space, and prints each one's text as
// "keyword=text", or its status.
#include "base/driver/image_entry.h"
#include "base/dxe/console.h"
#include "base/dxe/protocol.h"
#include "base/parse.h"
#include "base/pool_string.h"
#include "uefi/protocol/config_keyword_handler.h"
#include "uefi/protocol/shell_parameters.h"

constexpr size_t kDigitsOfCharacter = 4;

// A value is one number in hexadecimal, so the text's first character comes last.
static WideString TextOfValue(WideView answer)
{
    constexpr WideView kKey = u"VALUE=";
    const size_t key = answer.find(kKey);
    WideView digits = key == WideView::npos ? WideView() : answer.substr(key + kKey.size());
    digits = digits.substr(0, digits.find(u'&'));
    WideString text;
    for (size_t end = digits.size(); end >= kDigitsOfCharacter; end -= kDigitsOfCharacter) {
        const auto character = static_cast<char16_t>(
            WideHexValue64(digits.substr(end - kDigitsOfCharacter, kDigitsOfCharacter)));
        if (character == 0)
            break;
        AppendFormat(text, "%c", character);
    }
    return text;
}

static EFI_STATUS Main()
{
    const auto* words = ProtocolOn<EFI_SHELL_PARAMETERS_PROTOCOL>(gImageHandle);
    auto* handler = LocateProtocolOrNull<EFI_CONFIG_KEYWORD_HANDLER_PROTOCOL>();
    TRY(Require(handler && words, EFI_INVALID_PARAMETER));
    for (size_t index = 1; index < words->Argc; index++) {
        const WideString request = Format(u"KEYWORD=%s", words->Argv[index]);
        const char16_t* progress = nullptr;
        KEYWORD_HANDLER_ERROR error = {};
        char16_t* results = nullptr;
        const EFI_STATUS status = handler->GetData(handler, u"NAMESPACE=x-UEFI-ns", request.CStr(),
                                                   &progress, &error, &results);
        const WideString answer = WideString::Adopt(results);
        if (IsError(status))
            ConsolePrint("%s: %r\n", words->Argv[index], status);
        else
            ConsolePrint("%s=%s\n", words->Argv[index], TextOfValue(answer.View()).CStr());
    }
    return EFI_SUCCESS;
}

const IMAGE_ENTRY_SETTINGS gImageEntrySettings = {.Entry = Main};
