// An adapter whose TCP service leads straight to a target that the test plays.
#pragma once

#include <list>

#include "network/iscsi/session/task.h"
#include "tests/support/network/fake_nic.h"

// A PDU of the initiator, read as any kind of header.
struct SENT_PDU {
    Frame Whole;

    template <typename HEADER>
    HEADER As() const
    {
        return LoadUnaligned<HEADER>(Whole.data());
    }
    iscsi::PDU_START Start() const { return As<iscsi::PDU_START>(); }
};

class ScriptedTarget {
public:
    // With '|' for each NUL.
    static constexpr char kSecurityAnswer[] = "TargetPortalGroupTag=1|AuthMethod=None|";
    static constexpr char kOperationalAnswer[] =
        "HeaderDigest=None|DataDigest=None|ErrorRecoveryLevel=0|InitialR2T=No|ImmediateData=Yes|"
        "MaxBurstLength=262144|FirstBurstLength=65536|MaxConnections=1|DefaultTime2Wait=2|"
        "DefaultTime2Retain=0|MaxOutstandingR2T=1|";

    explicit ScriptedTarget(Firmware& firmware);
    ~ScriptedTarget();

    // Stores an enabled attempt of this adapter, without CHAP, as the only one.
    static void Configure(FunctionRef<void(iscsi::ISCSI_ATTEMPT_RECORD&)> change = [](auto&) {});

    // Stops the driver if it runs, starts it, and gives its SCSI channel or null.
    EFI_EXT_SCSI_PASS_THRU_PROTOCOL* Reconnect();
    void Disconnect();

    // These fill in the length, the task's tag and the numbers. `flags` is the request's if absent.
    void Answer(iscsi::TARGET_PDU header, Bytes data = {});
    void AnswerLogin(std::string keys, std::optional<uint8_t> flags = {}, uint8_t statusClass = 0);
    void AdmitLogin();

    std::function<void()> OnLogin = [this] { AdmitLogin(); };
    std::function<void()> OnCommand = [] {};
    std::function<void()> OnSilence = [] {}; // the initiator waits, and Incoming is empty
    bool HangsUp = false;                    // when it has nothing to say
    std::deque<uint8_t> Incoming;
    std::vector<SENT_PDU> Sent;
    std::vector<EFI_TCP4_ACCESS_POINT> Connections;
    FakeNic Nic;

private:
    struct SOCKET;

    EFI_STATUS CreateChild(EFI_HANDLE* handle);
    EFI_STATUS DestroyChild(EFI_HANDLE handle);

    Firmware& firmware_;
    std::list<SOCKET> sockets_;
    uint32_t statSN_ = 0;
    uint16_t lastPort_ = 0;
    EFI_SERVICE_BINDING_PROTOCOL service_ = {
        Forward<&ScriptedTarget::service_, &ScriptedTarget::CreateChild>,
        Forward<&ScriptedTarget::service_, &ScriptedTarget::DestroyChild>};
};
