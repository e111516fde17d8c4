// Any bytes as the iSCSI driver's stored settings and as values of its keywords. The input is a run
// of records, each a byte that chooses and counted bytes: the variable of an attempt, of either
// order or of the initiator's name, or a keyword's name, a NUL and the value to set it to. The
// driver is started on what is stored, and takes each keyword and is asked for it again.
#include "base/dxe/variable.h"
#include "network/iscsi/settings/attempt_store.h"
#include "tests/support/iscsi/scripted_target.h"
#include "uefi/protocol/config_keyword_handler.h"
#include "uefi/protocol/iscsi_initiator_name.h"

using namespace iscsi;

namespace {

enum RECORD_KIND : uint8_t {
    kFirstAttempt = 0, // to kMaxAttempts - 1
    kOrder = kMaxAttempts,
    kInitialOrder,
    kInitiatorName,
    kKeyword,
    kKinds,
};

struct MACHINE : Firmware {
    EFI_HANDLE Driver = Load("IscsiDriver");
    ScriptedTarget Target{*this};
};

VARIABLE_NAME NameOf(uint8_t kind)
{
    if (kind < kMaxAttempts)
        return {Format(u"Attempt %d", kind + 1), gIscsiInitiatorNameProtocolGuid};
    if (kind == kInitiatorName)
        return {WideString(u"I_NAME"), gIscsiInitiatorNameProtocolGuid};
    return {WideString(kind == kOrder ? kAttemptOrder : kInitialAttemptOrder), gIscsiConfigGuid};
}

void SetKeyword(MACHINE& machine, EFI_CONFIG_KEYWORD_HANDLER_PROTOCOL* handler, Bytes record)
{
    ByteReader reader(record);
    const NarrowView keyword = reader.ReadText<char>().value_or(NarrowView());
    WideString request = Format(u"NAMESPACE=x-UEFI-ns&KEYWORD=%s&VALUE=", Widen(keyword));
    for (auto byte = reader.Rest().rbegin(); byte != reader.Rest().rend(); ++byte)
        AppendFormat(request, "%02x", *byte);
    const char16_t* progress = nullptr;
    KEYWORD_HANDLER_ERROR error = {};
    machine.Type(" "); // for the message of a refusal
    handler->SetData(handler, request.CStr(), &progress, &error);

    // Asking for every keyword would take far longer than the rest.
    char16_t* results = nullptr;
    if (!IsError(handler->GetData(handler, u"NAMESPACE=x-UEFI-ns",
                                  Format(u"KEYWORD=%s", Widen(keyword)).CStr(), &progress, &error,
                                  &results)))
        PoolRelease(results);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MACHINE& machine = *new MACHINE;
    for (uint8_t kind = 0; kind < kKeyword; kind++) {
        const VARIABLE_NAME variable = NameOf(kind);
        DeleteVariable(variable.Name.CStr(), variable.Vendor);
    }

    ByteReader input({data, size});
    std::vector<Bytes> keywords;
    while (const std::optional<uint8_t> kind = input.Read<uint8_t>()) {
        const Bytes record = input.ReadCounted<uint16_t>().value_or(Bytes());
        if (*kind % kKinds == kKeyword) {
            keywords.push_back(record);
            continue;
        }
        const VARIABLE_NAME variable = NameOf(*kind % kKinds);
        WriteVariable(variable.Name.CStr(), variable.Vendor, kNonVolatileBootOnly, record);
    }

    machine.Target.Reconnect();
    if (auto* handler = LocateProtocolOrNull<EFI_CONFIG_KEYWORD_HANDLER_PROTOCOL>()) {
        for (const Bytes keyword : keywords)
            SetKeyword(machine, handler, keyword);
    }
    machine.Target.Disconnect();
    return 0;
}
