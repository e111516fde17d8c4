// Any bytes from a target, during the login or after it, and as a root path. The first byte
// chooses.
#include "base/byte_reader.h"
#include "network/iscsi/discovery/root_path.h"
#include "network/iscsi/settings/conversions.h"
#include "tests/support/iscsi/scripted_target.h"

using namespace iscsi;

namespace {

// Bits of the first byte, which combine: 3 asks for CHAP and an admitted login, 0 for neither.
// kWithChap also makes the root path be parsed for IPv6.
enum CHOICES : uint8_t { kAfterLogin = 1, kWithChap = 2 };

struct MACHINE : Firmware {
    EFI_HANDLE Driver = Load("IscsiDriver");
    ScriptedTarget Target{*this};
};

// In both directions, with buffers of just their size.
void RunCommand(EFI_EXT_SCSI_PASS_THRU_PROTOCOL* channel)
{
    Frame in(100);
    Frame sense(18);
    const Frame out(100);
    const uint8_t zeros[TARGET_MAX_BYTES] = {};
    // The timeout of one second ends the wait for a target that has nothing more to say.
    SCSI_REQUEST request = {kTimerSecond, in.data(), out.data(), sense.data(), zeros, 100, 100, 16};
    request.DataDirection = EFI_EXT_SCSI_DATA_DIRECTION_BIDIRECTIONAL;
    request.SenseDataLength = sense.size();
    // A failed command is a fair outcome; after a success the lengths hold what the driver
    // reports, which may not exceed what was offered.
    if (channel->PassThru(channel, zeros, 0, &request, nullptr) == EFI_SUCCESS &&
        (request.InTransferLength > in.size() || request.SenseDataLength > sense.size()))
        Fatal("more was reported than fits");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ScriptedTarget& target = (new MACHINE)->Target;
    ByteReader input({data, size});
    const uint8_t choices = input.Read<uint8_t>().value_or(0);

    ISCSI_ATTEMPT_RECORD parsed = {.IpMode = choices & kWithChap ? kIp6 : kIp4};
    // Rest leaves the reader where it is, so the same bytes serve again as the target's answer.
    ParseRootPath(TextIn<char>(input.Rest()), parsed);

    target.Configure([choices](ISCSI_ATTEMPT_RECORD& attempt) {
        attempt.AuthenticationType =
            choices & kWithChap ? kAuthenticationChap : kAuthenticationNone;
        StoreText(attempt.ChapSecret, "twelve-chars");
    });
    target.HangsUp = true;
    // The first silence is filled with all that remains, and a later one gets nothing. The
    // callback refers to the local reader while the target outlives this call, so each run must
    // set it anew before reconnecting.
    target.OnSilence = [&] {
        const Bytes rest = *input.ReadBytes(input.Remaining());
        target.Incoming.assign(rest.begin(), rest.end());
    };
    target.OnLogin = [choices] {
        if (choices & kAfterLogin)
            target.AdmitLogin();
    };
    if (EFI_EXT_SCSI_PASS_THRU_PROTOCOL* channel = target.Reconnect())
        RunCommand(channel);
    target.Disconnect();
    return 0;
}
