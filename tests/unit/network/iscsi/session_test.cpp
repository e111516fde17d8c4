/*
 * Runs the iSCSI driver against a scripted target and checks logins, SCSI commands and the
 * driver's start and end. The fixture stores a usable attempt; a test changes it through
 * Target.Configure or replaces the callbacks OnLogin, OnCommand and OnSilence, which answer what
 * the driver sends. Target.Reconnect starts a fresh login and returns the pass-through channel, or
 * null when there is no session. Execute sends one command over such a channel, and afterwards
 * Target.Sent, Target.Connections and Request show what happened. Callbacks stay in place for
 * retries, so a bad answer is given again to the second try.
 */
#include <gtest/gtest.h>

#include "base/byte_reader.h"
#include "base/dxe/variable.h"
#include "network/iscsi/settings/attempt_store.h"
#include "network/iscsi/settings/conversions.h"
#include "tests/support/iscsi/scripted_target.h"
#include "uefi/protocol/adapter_information.h"
#include "uefi/protocol/authentication_info.h"
#include "uefi/protocol/iscsi_initiator_name.h"

using namespace iscsi;

class IscsiSession : public testing::Test, public Firmware {
protected:
    IscsiSession() { Target.Configure(); }

    // The security stage is number 0, so a stage that is not zero means that the driver has moved
    // on to the operational keys.
    bool InOperationalStage() const { return Target.Sent.back().Start().Flags & kCurrentStageMask; }
    // Answering with the stage bits of the request but without the transit bit keeps the login
    // where it is.
    uint8_t WithoutTransit() const { return Target.Sent.back().Start().Flags & ~kTransit; }

    // Each buffer is a heap block of just its size. The driver starts again unless it `keeps` on.
    EFI_STATUS Execute(uint32_t in, uint32_t out = 0, uint8_t cdbLength = 10, bool keeps = false)
    {
        In = Frame(in);
        const Frame data(out);
        const Frame cdb(cdbLength);
        const uint8_t target[TARGET_MAX_BYTES] = {};
        // The direction is 0 for a read or for no data, 1 for a write, and 2 when both lengths are
        // set: 1 + (in > 0).
        Request = {.Timeout = kTimerSecond,
                   .InDataBuffer = In.data(),
                   .OutDataBuffer = data.data(),
                   .SenseData = Sense.data(),
                   .Cdb = cdb.data(),
                   .InTransferLength = in,
                   .OutTransferLength = out,
                   .CdbLength = cdbLength,
                   .DataDirection = static_cast<uint8_t>(out == 0 ? 0 : 1 + (in > 0)),
                   .SenseDataLength = static_cast<uint8_t>(Sense.size())};
        auto* channel =
            keeps ? LocateProtocolOrNull<EFI_EXT_SCSI_PASS_THRU_PROTOCOL>() : Target.Reconnect();
        // Drops the PDUs of the login, so that Sent begins with the command.
        Target.Sent.clear();
        if (!channel)
            return EFI_NOT_FOUND;
        return channel->PassThru(channel, target, 0, &Request, nullptr);
    }

    EFI_HANDLE Driver = Load("IscsiDriver");
    ScriptedTarget Target{*this};
    SCSI_REQUEST Request = {};
    Frame In;
    Frame Sense = Frame(96);
};

TEST_F(IscsiSession, OperationalAnswersAreJudged)
{
    const std::string usual = ScriptedTarget::kOperationalAnswer;
    // A segment length must lie between 512 and 16777215: 0x200 is the lowest and 16777216 is one
    // too many. The other refusals are keys that do not belong in the answer, text without an
    // equals sign, and answers from which the keys before DataDigest or from MaxOutstandingR2T
    // onwards are missing.
    const std::pair<std::string, bool> cases[] = {
        {usual + "MaxRecvDataSegmentLength=0x200", true}, // and no NUL at the end
        {usual + "MaxRecvDataSegmentLength=0|", false},
        {usual + "MaxRecvDataSegmentLength=16777216|", false},
        {usual + "X-vendor=1|", false},
        {usual + "MaxConnections=1|", false},
        {usual + "no pair", false},
        {usual.substr(usual.find("DataDigest")), false},
        {usual.substr(0, usual.find("MaxOutstandingR2T")), false},
    };
    for (const auto& [keys, admitted] : cases) {
        const std::string answer = keys;
        Target.OnLogin = [&] {
            InOperationalStage() ? Target.AnswerLogin(answer) : Target.AdmitLogin();
        };
        EXPECT_EQ(Target.Reconnect() != nullptr, admitted) << keys;
    }
}

TEST_F(IscsiSession, ATargetMayTakeItsTime)
{
    const std::string keys = ScriptedTarget::kOperationalAnswer;
    // One answer for each login request. The target first stays in the security stage, then ends
    // it with an empty answer, then splits its operational keys after 25 characters, in the middle
    // of the text, so the driver must join the parts before it reads them.
    const std::function<void()> steps[] = {
        [&] { Target.AnswerLogin(ScriptedTarget::kSecurityAnswer, WithoutTransit()); },
        [&] { Target.AnswerLogin(""); },
        [&] { Target.AnswerLogin(keys.substr(0, 25), WithoutTransit() | kContinue); },
        [&] { Target.AnswerLogin(keys.substr(25)); },
        [&] { Target.AnswerLogin(""); },
    };
    Target.OnLogin = [&] { steps[Target.Sent.size() - 1](); };
    EXPECT_TRUE(Target.Reconnect());
    ASSERT_EQ(Target.Sent.size(), 5);
    // These requests only ask the target to go on, so they are bare headers without any keys.
    for (const size_t empty : {1, 3, 4})
        EXPECT_EQ(Target.Sent[empty].Whole.size(), kPduHeaderSize);
}

TEST_F(IscsiSession, NoTargetHoldsUpTheBoot)
{
    // The first target never leaves the security stage, the second sends text without an end, and
    // the third does not answer at all. The driver has to limit both the number of rounds and the
    // amount of text.
    const std::function<void()> endless[] = {
        [&] {
            Target.AnswerLogin(Target.Sent.size() > 1 ? "" : Target.kSecurityAnswer,
                               WithoutTransit());
        },
        [&] { Target.AnswerLogin(std::string(8000, 'x'), WithoutTransit() | kContinue); },
        [] {},
    };
    Target.Configure([](auto& attempt) { attempt.ConnectRetryCount = 2; });
    for (const auto& behaviour : endless) {
        Target.OnLogin = behaviour;
        EXPECT_FALSE(Target.Reconnect());
    }
    // Connections are counted anew for each Reconnect, so this is the silent target: one try and
    // two retries.
    EXPECT_EQ(Target.Connections.size(), 3); // only silence is worth another try
}

TEST_F(IscsiSession, MutualChapCannotBeSkipped)
{
    Target.Configure([](ISCSI_ATTEMPT_RECORD& attempt) {
        attempt.AuthenticationType = kAuthenticationChap;
        attempt.ChapType = kChapMutual;
        StoreText(attempt.ChapSecret, "twelve-chars");
    });
    Target.OnLogin = [&] {
        // The target agrees to CHAP but moves straight to the next stage, without a challenge and
        // without proving itself. The driver must give up there, so its first request is also its
        // last.
        Target.AnswerLogin("TargetPortalGroupTag=1|AuthMethod=CHAP|", kTransit | 1);
    };
    EXPECT_FALSE(Target.Reconnect());
    EXPECT_EQ(Target.Sent.size(), 1);
}

// As an attempt stored by older firmware may have it.
TEST_F(IscsiSession, MutualChapWithOneSecretIsNeverTried)
{
    Target.Configure([](ISCSI_ATTEMPT_RECORD& attempt) {
        attempt.AuthenticationType = kAuthenticationChap;
        attempt.ChapType = kChapMutual;
        StoreText(attempt.ChapName, "guest");
        StoreText(attempt.ChapSecret, "twelve-chars");
        StoreText(attempt.ReverseChapName, "host");
        StoreText(attempt.ReverseChapSecret, "twelve-chars");
    });
    // Both directions share one secret, which would let a target answer the driver's challenge
    // with a reply taken from the driver. The attempt is dropped before a connection is made.
    EXPECT_FALSE(Target.Reconnect());
    EXPECT_TRUE(Target.Connections.empty());
}

TEST_F(IscsiSession, RedirectionsNeverReachTheStoredTarget)
{
    Target.OnLogin = [&] {
        // Port 65536 does not fit in 16 bits, and an IPv6 address is of no use to an IPv4 attempt.
        // Of what remains, the last address is taken.
        Target.AnswerLogin("TargetAddress=10.0.0.7,1|TargetAddress=10.0.0.8:65536|"
                           "TargetAddress=[fd00::1]:1|TargetAddress=10.0.0.9:3261,1|",
                           0, LOGIN_RESPONSE::Redirection);
    };
    EXPECT_FALSE(Target.Reconnect());
    // The new address redirects as well, since OnLogin is unchanged, and the login ends there
    // instead of following it again. The stored attempt keeps its own address and port, so the
    // next boot starts from them.
    ASSERT_EQ(Target.Connections.size(), 2);
    EXPECT_EQ(Target.Connections[1].RemoteAddress, (EFI_IPv4_ADDRESS{10, 0, 0, 9}));
    EXPECT_EQ(Target.Connections[1].RemotePort, 3261);
    EXPECT_EQ(ReadAttempt(1)->TargetIp.v4, (EFI_IPv4_ADDRESS{10, 0, 0, 1}));
    EXPECT_EQ(ReadAttempt(1)->TargetPort, kWellKnownPort);
}

TEST_F(IscsiSession, BadAnswersStayInsideTheBuffersAndGetOneRetry)
{
    const Frame data(32);
    // Each answer exceeds the 512 bytes of its buffer or contradicts itself. An offset of
    // 0xFFFFFFF0 plus 32 wraps to 16 in 32 bits and would pass a check of the sum alone; 500 + 32
    // and 1 + 512 end beyond the buffer; a residual of 513 exceeds the whole transfer; the last
    // reports an overflow and an underflow together.
    const std::pair<TARGET_PDU, Bytes> answers[] = {
        {{.Start = {kDataIn}, .BufferOffset = 0xFFFFFFF0}, data},
        {{.Start = {kDataIn}, .BufferOffset = 500}, data},
        {{.Start = {kReadyToTransfer}, .BufferOffset = 0xFFFFFFF0, .DesiredLength = 32}, {}},
        {{.Start = {kReadyToTransfer}, .BufferOffset = 1, .DesiredLength = 512}, {}},
        {{.Start = {kScsiResponse, kUnderflow}, .ResidualCount = 513}, {}},
        {{.Start = {kDataIn, kFinal | kHasStatus | kUnderflow}, .ResidualCount = 513}, {}},
        {{.Start = {kScsiResponse, kReadOverflow | kUnderflow | kOverflow}, .ReadResidualCount = 9},
         {}},
    };
    for (const auto& answer : answers) {
        Target.OnCommand = [&] { Target.Answer(answer.first, answer.second); };
        EXPECT_EQ(Execute(512, 512), EFI_PROTOCOL_ERROR) << &answer - answers;
        EXPECT_EQ(Target.Connections.size(), 2);
        const auto retry = Target.Sent.back();
        // A command in both directions carries its read length in an additional header segment.
        // The second try must ask for the full 512 bytes again, whatever the first answer claimed.
        EXPECT_EQ(ReadAt<Be32>(retry.Whole, kPduHeaderSize + sizeof(AHS_START)), 512);
    }
}

TEST_F(IscsiSession, AnOverflowIsReportedWithoutARetry)
{
    Target.OnCommand = [&] {
        Target.Answer({.Start = {kScsiResponse, kOverflow}, .ResidualCount = 100});
    };
    EXPECT_EQ(Execute(512), EFI_BAD_BUFFER_SIZE);
    // The caller learns the length it would have needed: the 512 bytes asked for and the 100 left
    // over.
    EXPECT_EQ(Request.InTransferLength, 612);
    EXPECT_EQ(Target.Sent.size(), 1);
}

TEST_F(IscsiSession, AChannelWhoseTargetHasGoneCanStop)
{
    Target.OnCommand = [&] {
        Target.HangsUp = true;
        // Set only once the command has arrived, so the first login succeeds and the login for the
        // retry gets no answer.
        Target.OnLogin = [] {};
    };
    EXPECT_EQ(Execute(512), EFI_DEVICE_ERROR);
    Target.Disconnect();
    EXPECT_EQ(LocateProtocolOrNull<EFI_EXT_SCSI_PASS_THRU_PROTOCOL>(), nullptr);
}

TEST_F(IscsiSession, OnlyTheSenseDataThatCameIsCopied)
{
    // The segment starts with the length of the sense data, here 65535, but only three bytes
    // follow. The copy must go by what arrived.
    const uint8_t data[] = {0xFF, 0xFF, 1, 2, 3};
    Target.OnCommand = [&] { Target.Answer({.Start = {kScsiResponse, kFinal, 0, 2}}, data); };
    // The command itself went through, so the call succeeds and the check condition is reported in
    // the target status.
    EXPECT_EQ(Execute(0), EFI_SUCCESS);
    EXPECT_EQ(Request.TargetStatus, EFI_EXT_SCSI_STATUS_TARGET_CHECK_CONDITION);
    EXPECT_EQ(Request.SenseDataLength, 3);
}

TEST_F(IscsiSession, PingsDoNotPutOffTheTimeout)
{
    Target.OnSilence = [&] {
        // Each ping comes after a silence as long as the command's whole timeout. If a ping
        // started the wait anew, the command would never end.
        Advance(kTimerSecond);
        Target.Answer({.Start = {kNopIn, kFinal}});
    };
    EXPECT_EQ(Execute(512), EFI_TIMEOUT);
}

TEST_F(IscsiSession, UnaskedDataEndsWithTheFirstBurst)
{
    Target.OnCommand = [&] { Target.Answer({.Start = {kScsiResponse, kFinal}}); };
    EXPECT_EQ(Execute(0, 128 * kKiB, 32), EFI_SUCCESS);
    // A CDB of 32 bytes has 16 in the header and 16 in an additional segment. With the 4 bytes
    // that start the segment this is 20 bytes, or 5 words. The segment's own length is 17, as it
    // counts one reserved byte with the CDB.
    EXPECT_EQ(Target.Sent.front().Start().TotalAhsLength, 5);
    EXPECT_EQ(ReadAt<Be16>(Target.Sent.front().Whole, kPduHeaderSize), 17);
    // Eight PDUs of 8 KiB make 64 KiB, half of the data. The rest would have to be asked for, and
    // this target never asks. The final bit is set on the last PDU alone, because the target takes
    // it as the end of the burst.
    ASSERT_EQ(Target.Sent.size(), 8);
    for (const SENT_PDU& pdu : Target.Sent) {
        EXPECT_EQ(pdu.Start().DataSegmentLength, 8 * kKiB);
        EXPECT_EQ((pdu.Start().Flags & kFinal) != 0, &pdu == &Target.Sent.back());
    }
}

TEST_F(IscsiSession, UnsoundRecordsArePassedOver)
{
    // The faults are an address mode that these attempts cannot use, a mode outside the known
    // values, and a secret that fills its field without a NUL, so reading it as a string would run
    // past the end.
    void (*const faults[])(ISCSI_ATTEMPT_RECORD&) = {
        [](auto& attempt) { attempt.IpMode = kAutoconfigureIp4; },
        [](auto& attempt) { attempt.IscsiMode = ISCSI_MODE{3}; },
        [](auto& attempt) { FillBytes(attempt.ChapSecret, kChapSecretSize, 'x'); },
    };
    for (const auto fault : faults) {
        Target.Configure(fault);
        EXPECT_FALSE(Target.Reconnect());
    }

    // Cut short, or in another slot's place.
    Target.Configure();
    ISCSI_ATTEMPT_RECORD record = ReadAttempt(1)->Plain();
    const auto storeFirst = [](Bytes bytes) {
        WriteVariable(u"Attempt 1", gIscsiInitiatorNameProtocolGuid, kNonVolatileBootOnly, bytes);
    };
    storeFirst(BytesOf(record).first(sizeof(record) - 1));
    EXPECT_FALSE(Target.Reconnect());
    record.AttemptIndex = 2;
    storeFirst(BytesOf(record));
    EXPECT_FALSE(Target.Reconnect());

    Target.Configure();
    // 0, 9 and 200 are no attempt numbers, 1 is repeated, and 2 is not set up. What remains is
    // attempt 1, tried once.
    const uint8_t order[] = {0, 9, 1, 1, 200, 2};
    WriteVariable(kAttemptOrder, gIscsiConfigGuid, kNonVolatileBootOnly, order);
    EXPECT_TRUE(Target.Reconnect());
    EXPECT_EQ(Target.Connections.size(), 1);
}

TEST_F(IscsiSession, TheDriverStandsAsideForAnOffloadAdapter)
{
    // Static because the lambdas become plain function pointers and so cannot capture a local
    // variable.
    static uint8_t offloads = 0;
    const EFI_ADAPTER_INFORMATION_PROTOCOL adapter = {
        .GetInformation =
            [](auto*, const EFI_GUID*, void** block, size_t* size) {
                const EFI_ADAPTER_INFO_NETWORK_BOOT boot = {.OffloadCapability = offloads};
                *block = PoolDup(*size = sizeof(boot), &boot);
                return EFI_SUCCESS;
            },
        .GetSupportedTypes =
            [](auto*, EFI_GUID** types, size_t* count) {
                *types =
                    static_cast<EFI_GUID*>(PoolDup(sizeof(EFI_GUID), &gAdapterInfoNetworkBootGuid));
                *count = 1;
                return EFI_SUCCESS;
            }};
    const EFI_EXT_SCSI_PASS_THRU_PROTOCOL foreign = {};
    EFI_HANDLE handle = nullptr;
    // Both protocols go on one handle, so the capability belongs to the adapter that offers the
    // other pass-through channel.
    InstallProtocols(handle, {&adapter, &foreign});
    // The loop covers both values: without the offload capability the driver connects once, with
    // it not at all.
    for (offloads = 0; offloads <= 1; offloads++) {
        Target.Reconnect();
        EXPECT_EQ(Target.Connections.size(), 1 - offloads);
    }
}

// Wherever memory runs out in a login and a read, the read fails or brings every byte.
TEST_F(IscsiSession, ALoginAndReadWithoutMemoryLeaveNothingBehind)
{
    Frame data(1000);
    for (size_t index = 0; index < data.size(); index++)
        data[index] = index % 251;
    Target.OnCommand = [&] {
        Target.Answer({.Start = {kDataIn}}, Bytes(data).first(600));
        Target.Answer({.Start = {kDataIn, kFinal | kHasStatus}, .DataSN = 1, .BufferOffset = 600},
                      Bytes(data).subspan(600));
    };
    // A first run without faults makes the allocations that happen once and stay, so they are part
    // of the count taken after the disconnect.
    ASSERT_EQ(Execute(data.size()), EFI_SUCCESS);
    Target.Disconnect();
    const size_t blocks = HeapBlocks.size();
    bool struck = true;
    for (size_t count = 0; struck; count++) {
        EFI_STATUS status = EFI_SUCCESS;
        // A struck run may still succeed, if the driver could do without the block or tried again.
        // The data is compared then, and the heap must be back at its first count in either case.
        struck = Strikes(AllocationFault, count, [&] { status = Execute(data.size()); });
        if (status == EFI_SUCCESS)
            ASSERT_TRUE(Request.InTransferLength == data.size() && In == data) << count;
        Target.Disconnect();
        ASSERT_EQ(HeapBlocks.size(), blocks) << count;
    }
}

TEST_F(IscsiSession, AnUnloadThatCannotFinishDoesNotBegin)
{
    // The driver is loaded again after the foreign protocol is in place, so it starts with another
    // owner's instance present.
    ASSERT_EQ(gBootServices->UnloadImage(Driver), EFI_SUCCESS);
    const EFI_AUTHENTICATION_INFO_PROTOCOL others = {};
    EFI_HANDLE handle = nullptr;
    InstallProtocols(handle, {&others});
    Driver = Load("IscsiDriver");
    ASSERT_TRUE(Target.Reconnect());

    EXPECT_NE(gBootServices->UnloadImage(Driver), EFI_SUCCESS);
    Target.OnCommand = [&] { Target.Answer({.Start = {kScsiResponse, kFinal}}); };
    // Sent over the channel from before the refused unload. A driver that had begun to take itself
    // apart would have lost the session, or needed a second connection.
    EXPECT_EQ(Execute(512, 0, 10, true), EFI_SUCCESS);
    EXPECT_EQ(Target.Connections.size(), 1);
}

TEST_F(IscsiSession, AFailedEntryKeepsTheSavedAttempts)
{
    ASSERT_EQ(gBootServices->UnloadImage(Driver), EFI_SUCCESS);
    // Without these two variables the entry has something to write, and the fault makes its first
    // write fail.
    DeleteVariable(kInitialAttemptOrder, gIscsiConfigGuid);
    DeleteVariable(u"Attempt 8", gIscsiInitiatorNameProtocolGuid);
    WriteFault.After(0);
    EXPECT_FALSE(Start("IscsiDriver"));
    WriteFault.Never();

    Load("IscsiDriver");
    // The next start must create the missing slot and still find attempt 1 as it was, so the
    // failed one may not have cleared or replaced it.
    EXPECT_TRUE(ReadAttempt(8));
    EXPECT_TRUE(Target.Reconnect());
}

TEST_F(IscsiSession, TheChannelHasOneTargetWithOneLun)
{
    Target.Configure([](auto& attempt) { attempt.BootLun = {0, 4}; });
    auto* channel = Target.Reconnect();
    ASSERT_TRUE(channel);
    // The LUN is passed as its eight bytes in memory, without a change of byte order.
    const uint64_t bootLun = std::bit_cast<uint64_t>(LUN{0, 4});
    uint8_t id[TARGET_MAX_BYTES];
    // An id of all 0xFF starts the enumeration. The next calls continue from the id that was
    // returned and find nothing more.
    FillBytes(id, sizeof(id), 0xFF);
    uint8_t* target = id;
    uint64_t lun = 0;
    ASSERT_EQ(channel->GetNextTargetLun(channel, &target, &lun), EFI_SUCCESS);
    EXPECT_EQ((std::pair(id[0], lun)), (std::pair(uint8_t{0}, bootLun)));
    EXPECT_EQ(channel->GetNextTargetLun(channel, &target, &lun), EFI_NOT_FOUND);
    EXPECT_EQ(channel->GetNextTarget(channel, &target), EFI_NOT_FOUND);

    EFI_DEVICE_PATH_PROTOCOL* built = nullptr;
    ASSERT_EQ(channel->BuildDevicePath(channel, id, bootLun, &built), EFI_SUCCESS);
    const DpOwner node(built);
    const auto* fixed = DpNodeAs<ISCSI_DEVICE_PATH>(node.get());
    ASSERT_TRUE(fixed);
    EXPECT_EQ(node->Length, sizeof(ISCSI_DEVICE_PATH) + sizeof("iqn.2026-01.test:disk"));
    EXPECT_EQ(fixed->LoginOption, 0x0800);
    FillBytes(id, sizeof(id), 0);
    // Cleared so that the boot LUN can only have come from the node.
    lun = 0;
    ASSERT_EQ(channel->GetTargetLun(channel, node.get(), &target, &lun), EFI_SUCCESS);
    EXPECT_EQ((std::pair(id[0], lun)), (std::pair(uint8_t{0}, bootLun)));

    // The name ends with the node, however the bytes behind it go on.
    node->Length -= sizeof("disk");
    EXPECT_EQ(channel->GetTargetLun(channel, node.get(), &target, &lun), EFI_UNSUPPORTED);
    id[0] = 1;
    uint8_t cdb[10] = {};
    // A well-formed request, so the refusal below is due to the target id.
    Request = {.Cdb = cdb, .CdbLength = sizeof(cdb)};
    EXPECT_EQ(channel->BuildDevicePath(channel, id, bootLun, &built), EFI_NOT_FOUND);
    EXPECT_EQ(channel->PassThru(channel, id, bootLun, &Request, nullptr), EFI_INVALID_PARAMETER);
}

TEST_F(IscsiSession, TheInitiatorNameIsCheckedBeforeItIsStored)
{
    auto* names = LocateProtocolOrNull<EFI_ISCSI_INITIATOR_NAME_PROTOCOL>();
    ASSERT_TRUE(names);
    // Name and size are passed by value, since Set writes to both: it turns the name to lower case
    // and corrects a size that is too large.
    const auto set = [&](std::string name, size_t size) {
        const EFI_STATUS status = names->Set(names, &size, name.data());
        return std::pair(status, size);
    };
    char unterminated[] = "iqn.2026-01.test:x";
    // Leaves the NUL out of the size, so the name has no end within the bytes that Set may read.
    size_t size = sizeof(unterminated) - 1;
    EXPECT_EQ(names->Set(names, &size, unterminated), EFI_INVALID_PARAMETER);
    // With its NUL the name is one byte too long, and the size comes back as the largest that is
    // allowed.
    EXPECT_EQ(set(std::string(kIscsiNameSize, 'a'), kIscsiNameSize + 1),
              std::pair(EFI_INVALID_PARAMETER, kIscsiNameSize));
    for (const char* bad : {"iqn.under_score", "eui.0123", "iqn"})
        EXPECT_EQ(set(bad, strlen(bad) + 1).first, EFI_PROTOCOL_ERROR) << bad;

    char upper[] = "IQN.2026-01.Test:New";
    size = sizeof(upper);
    ASSERT_EQ(names->Set(names, &size, upper), EFI_SUCCESS);
    char stored[kIscsiNameSize] = {};
    size = sizeof(stored);
    ASSERT_EQ(names->Get(names, &size, stored), EFI_SUCCESS);
    // Set has turned the caller's own buffer to lower case as well, so the stored name equals the
    // buffer and not the text it was initialised with.
    EXPECT_EQ((std::pair(std::string(stored), size)),
              (std::pair(std::string(upper), sizeof(upper))));
    EXPECT_STREQ(upper, "iqn.2026-01.test:new");
}
