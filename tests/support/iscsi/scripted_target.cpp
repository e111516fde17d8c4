/*
 * Lends the fake adapter a TCP4 service whose sockets end in the test instead of on a wire.
 * Transmit records a PDU in Sent and calls OnLogin or OnCommand at once; an answer made there is
 * queued in Incoming, from which Receive hands it out. The sockets share Incoming, Sent and the
 * status number, so the target plays one live connection at a time.
 */
#include "tests/support/iscsi/scripted_target.h"

#include "base/dxe/device_path.h"
#include "network/iscsi/settings/attempt_store.h"
#include "network/iscsi/settings/conversions.h"
#include "network/iscsi/settings/initiator_name.h"

using namespace iscsi;

struct ScriptedTarget::SOCKET {
    static EFI_STATUS Complete(EFI_TCP_COMPLETION_TOKEN& token)
    {
        // The status is written first, since signalling the event may run the waiter's callback at
        // once.
        token.Status = EFI_SUCCESS;
        return gBootServices->SignalEvent(token.Event);
    }

    EFI_STATUS Configure(const EFI_TCP4_CONFIG_DATA* config)
    {
        // A null configuration resets the socket and does not count as a connection.
        if (config)
            Target.Connections.push_back(config->AccessPoint);
        return EFI_SUCCESS;
    }

    EFI_STATUS Connect(EFI_TCP_COMPLETION_TOKEN* token)
    {
        // A new connection finds no bytes left over from the one before, and its status numbers
        // start at 0 again.
        Target.Incoming.clear();
        Target.statSN_ = 0;
        return Complete(*token);
    }

    EFI_STATUS Transmit(EFI_TCP_IO_TOKEN* token)
    {
        // Each Transmit is taken for one whole PDU. It must hold at least one byte, as the first
        // is read below.
        Frame& whole = Target.Sent.emplace_back().Whole;
        const EFI_TCP_TRANSMIT_DATA& data = *token->Packet.TxData;
        for (const auto& [length, start] : std::span(data.FragmentTable, data.FragmentCount))
            std::copy_n(static_cast<uint8_t*>(start), length, std::back_inserter(whole));
        // The mask drops the immediate bit, which login requests carry beside the opcode. A SCSI
        // command is compared unmasked.
        if ((whole[0] & kOpcodeMask) == kLoginRequest)
            Target.OnLogin();
        else if (whole[0] == kScsiCommand)
            Target.OnCommand();
        return Complete(token->CompletionToken);
    }

    // It delivers in small pieces, and never completes a token for which there is nothing.
    EFI_STATUS Receive(EFI_TCP_IO_TOKEN* token)
    {
        // This is a reference, so whatever OnSilence adds can still be delivered by the same call.
        std::deque<uint8_t>& incoming = Target.Incoming;
        if (incoming.empty())
            Target.OnSilence();
        TRY(Require(!incoming.empty() || !Target.HangsUp, EFI_CONNECTION_FIN));
        auto& [length, start] = token->Packet.RxData->FragmentTable[0];
        // `length` refers to the fragment's own field, so the count delivered is written back
        // there. With 48 bytes queued and room for 48, one call gives 29 and the next 19.
        length = std::min<size_t>({length, incoming.size(), 29});
        std::copy_n(incoming.begin(), length, static_cast<uint8_t*>(start));
        incoming.erase(incoming.begin(), incoming.begin() + length);
        return length > 0 ? Complete(token->CompletionToken) : EFI_SUCCESS;
    }

    EFI_STATUS Close(EFI_TCP_CLOSE_TOKEN* token) { return Complete(token->CompletionToken); }

    EFI_STATUS Poll()
    {
        // An initiator that polls in vain gains a second each time and so reaches its time-out.
        Target.firmware_.Advance(kTimerSecond);
        return EFI_SUCCESS;
    }

    ScriptedTarget& Target;
    EFI_HANDLE Handle = nullptr;
    DpOwner Path;
    EFI_TCP4_PROTOCOL Tcp = {
        .Configure = Forward<&SOCKET::Tcp, &SOCKET::Configure>,
        .Routes = [](auto...) { return EFI_SUCCESS; }, // a gateway changes nothing here
        .Connect = Forward<&SOCKET::Tcp, &SOCKET::Connect>,
        .Transmit = Forward<&SOCKET::Tcp, &SOCKET::Transmit>,
        .Receive = Forward<&SOCKET::Tcp, &SOCKET::Receive>,
        .Close = Forward<&SOCKET::Tcp, &SOCKET::Close>,
        .Cancel = Unsupported,
        .Poll = Forward<&SOCKET::Tcp, &SOCKET::Poll>,
    };
};

ScriptedTarget::ScriptedTarget(Firmware& firmware) : Nic(firmware), firmware_(firmware)
{
    EFI_HANDLE handle = Nic.Handle();
    InstallProtocols(handle, {{gTcp4ServiceBindingGuid, &service_}});
}

ScriptedTarget::~ScriptedTarget()
{
    Disconnect();
    UninstallProtocols(Nic.Handle(), {{gTcp4ServiceBindingGuid, &service_}});
}

EFI_STATUS ScriptedTarget::CreateChild(EFI_HANDLE* handle)
{
    // The port makes the path of each child distinct: 0x8001 for the first, 0x8002 for the second,
    // repeating after 32768 children.
    const IPv4_DEVICE_PATH node = {.Header = DpHeaderOf<IPv4_DEVICE_PATH>(),
                                   .LocalPort = static_cast<uint16_t>(++lastPort_ | 0x8000)};
    DpOwner path = TRY(Allocated(DpAppendNode(DpOfHandle(Nic.Handle()), &node.Header)));
    // The handle database will point into the socket, at Tcp and Path, so it must not move. A list
    // keeps its elements in place.
    SOCKET& socket = sockets_.emplace_back(SOCKET{*this, nullptr, std::move(path)});
    const EFI_STATUS status = InstallProtocols(socket.Handle, {&socket.Tcp, socket.Path.get()});
    *handle = socket.Handle;
    if (IsError(status))
        sockets_.pop_back();
    return status;
}

EFI_STATUS ScriptedTarget::DestroyChild(EFI_HANDLE handle)
{
    // A socket leaves the list only once its protocols are uninstalled. If a driver still holds
    // them, it stays, because the handle still points into it.
    sockets_.remove_if([handle](SOCKET& socket) {
        return socket.Handle == handle &&
               !IsError(UninstallProtocols(handle, {&socket.Tcp, socket.Path.get()}));
    });
    return EFI_SUCCESS;
}

void ScriptedTarget::Configure(FunctionRef<void(ISCSI_ATTEMPT_RECORD&)> change)
{
    ISCSI_ATTEMPT_RECORD attempt = DefaultAttempt(1);
    attempt.InUse = true;
    attempt.IscsiMode = kEnabled;
    attempt.AuthenticationType = kAuthenticationNone;
    attempt.TargetIp.v4 = {10, 0, 0, 1};
    // This is the address FakeNic has by default, which ties the attempt to this adapter.
    StoreText(attempt.MacText, "52:54:00:12:34:56");
    StoreText(attempt.TargetName, "iqn.2026-01.test:disk");
    // The change comes after the defaults and before the store, so a test can override any of
    // them.
    change(attempt);
    WriteAttempt(attempt);

    AttemptOrder order;
    order.Append(1);
    WriteOrderVariable(kAttemptOrder, order);
    WriteInitiatorName("iqn.2026-01.test:guest");
}

void ScriptedTarget::Disconnect()
{
    if (!sockets_.empty())
        gBootServices->DisconnectController(sockets_.front().Handle, nullptr, nullptr);
}

EFI_EXT_SCSI_PASS_THRU_PROTOCOL* ScriptedTarget::Reconnect()
{
    // The driver stops before the records are cleared, so that nothing it sends while stopping
    // counts for the new run.
    Disconnect();
    Sent.clear();
    Connections.clear();
    Nic.Connect();
    return LocateProtocolOrNull<EFI_EXT_SCSI_PASS_THRU_PROTOCOL>();
}

void ScriptedTarget::Answer(TARGET_PDU header, Bytes data)
{
    // Only a PDU with status uses up a status number; the others show the next one. At 5, a
    // Data-In without status carries 5, the SCSI response after it also 5, and the following
    // response 6.
    const bool hasStatus = header.Opcode() == kDataIn
                               ? header.Start.Flags & kHasStatus
                               : header.Opcode() != kNopIn && header.Opcode() != kReadyToTransfer;
    // Login requests are read this way too, as their tag and CmdSN lie at the same offsets.
    // Something must have been sent before.
    const auto request = Sent.back().As<SCSI_COMMAND>();
    header.Start.DataSegmentLength = data.size();
    header.InitiatorTaskTag = header.Opcode() == kNopIn ? Be32(kNoTag) : request.InitiatorTaskTag;
    header.Numbers = {hasStatus ? statSN_++ : statSN_, request.CmdSN, request.CmdSN + 8};
    for (const Bytes piece : {BytesOf(header), data})
        Incoming.insert(Incoming.end(), piece.begin(), piece.end());
    // The padding to a multiple of four bytes is not part of DataSegmentLength: 5 bytes of data
    // are followed by 3 zeros.
    Incoming.insert(Incoming.end(), PaddingFor(data.size()), 0);
}

void ScriptedTarget::AnswerLogin(std::string keys, std::optional<uint8_t> flags,
                                 uint8_t statusClass)
{
    std::replace(keys.begin(), keys.end(), '|', '\0');
    // Echoing the request's flags grants the stage change it asks for. Answer fills in the tag,
    // numbers and length afterwards.
    const LOGIN_RESPONSE response = {
        .Start = {kLoginResponse, flags.value_or(Sent.back().Start().Flags)},
        .Isid = Sent.back().As<LOGIN_REQUEST>().Isid,
        .StatusClass = LOGIN_RESPONSE::STATUS_CLASS{statusClass},
    };
    Answer(std::bit_cast<TARGET_PDU>(response), BytesOf(keys));
}

void ScriptedTarget::AdmitLogin()
{
    // Stage 0 is the security negotiation. Flags 0x81 (stage 0 to 1) get the security keys, 0x87
    // (stage 1 to 3) the operational ones.
    AnswerLogin(Sent.back().Start().Flags & kCurrentStageMask ? kOperationalAnswer
                                                              : kSecurityAnswer);
}
