// A session as a SCSI channel with one target and one LUN, on a handle of its own.
#pragma once

#include "base/device_path.h"
#include "base/record.h"
#include "network/iscsi/session/task.h"

namespace iscsi {

class ScsiChannel {
public:
    Signed<::Signature("ISDA")> Signature;

    explicit ScsiChannel(PoolPtr<ISCSI_SESSION> session) : session_(std::move(session)) {}
    ScsiChannel(const ScsiChannel&) = delete;

    // Makes the handle, with the path of the session's connection.
    EFI_STATUS Install();

    // The disks go first, while the session can still take what they have to flush.
    EFI_STATUS Uninstall();

    EFI_HANDLE Handle() const { return handle_; }
    ISCSI_SESSION& Session() const { return *session_; }

private:
    uint64_t BootLun() const { return std::bit_cast<uint64_t>(session_->Attempt.BootLun); }
    DpOwner BuildPassThruDevicePath() const;

    EFI_STATUS PassThru(const uint8_t* target, uint64_t lun, SCSI_REQUEST* request, EFI_EVENT);
    EFI_STATUS GetNextTargetLun(uint8_t** target, uint64_t* lun);
    EFI_STATUS BuildDevicePath(const uint8_t* target, uint64_t lun,
                               EFI_DEVICE_PATH_PROTOCOL** node);
    EFI_STATUS GetTargetLun(DpView node, uint8_t** target, uint64_t* lun);
    EFI_STATUS GetNextTarget(uint8_t** target);

    PoolPtr<ISCSI_SESSION> session_;
    EFI_HANDLE handle_ = nullptr;
    DpOwner path_;
    EFI_EXT_SCSI_PASS_THRU_MODE mode_ = {
        .AdapterId = 2,
        .Attributes =
            EFI_EXT_SCSI_PASS_THRU_ATTRIBUTES_PHYSICAL | EFI_EXT_SCSI_PASS_THRU_ATTRIBUTES_LOGICAL,
        .IoAlign = 4,
    };
    EFI_EXT_SCSI_PASS_THRU_PROTOCOL protocol_ = {
        .Mode = &mode_,
        .PassThru = Forward<&ScsiChannel::protocol_, &ScsiChannel::PassThru>,
        .GetNextTargetLun = Forward<&ScsiChannel::protocol_, &ScsiChannel::GetNextTargetLun>,
        .BuildDevicePath = Forward<&ScsiChannel::protocol_, &ScsiChannel::BuildDevicePath>,
        .GetTargetLun = Forward<&ScsiChannel::protocol_, &ScsiChannel::GetTargetLun>,
        .ResetChannel = Unsupported,
        .ResetTargetLun = Unsupported,
        .GetNextTarget = Forward<&ScsiChannel::protocol_, &ScsiChannel::GetNextTarget>,
    };
};

} // namespace iscsi
