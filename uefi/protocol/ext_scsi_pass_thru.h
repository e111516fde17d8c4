// Extended SCSI Pass Thru: sending SCSI commands to the devices on one channel.
#pragma once

#include "uefi/protocol/device_path.h"

inline constexpr EFI_GUID gExtScsiPassThruProtocolGuid =
    "143b7632-b81b-4cb7-abd3-b625a5b9bffe"_guid;

constexpr size_t TARGET_MAX_BYTES = 16;

constexpr uint32_t EFI_EXT_SCSI_PASS_THRU_ATTRIBUTES_PHYSICAL = 0x1;
constexpr uint32_t EFI_EXT_SCSI_PASS_THRU_ATTRIBUTES_LOGICAL = 0x2;
constexpr uint32_t EFI_EXT_SCSI_PASS_THRU_ATTRIBUTES_NONBLOCKIO = 0x4;

constexpr uint8_t EFI_EXT_SCSI_DATA_DIRECTION_READ = 0;
constexpr uint8_t EFI_EXT_SCSI_DATA_DIRECTION_WRITE = 1;
constexpr uint8_t EFI_EXT_SCSI_DATA_DIRECTION_BIDIRECTIONAL = 2;

constexpr uint8_t EFI_EXT_SCSI_STATUS_HOST_ADAPTER_OK = 0x00;
constexpr uint8_t EFI_EXT_SCSI_STATUS_HOST_ADAPTER_OTHER = 0x7F;

constexpr uint8_t EFI_EXT_SCSI_STATUS_TARGET_GOOD = 0x00;
constexpr uint8_t EFI_EXT_SCSI_STATUS_TARGET_CHECK_CONDITION = 0x02;
constexpr uint8_t EFI_EXT_SCSI_STATUS_TARGET_BUSY = 0x08;
constexpr uint8_t EFI_EXT_SCSI_STATUS_TARGET_TASK_SET_FULL = 0x28;

struct EFI_EXT_SCSI_PASS_THRU_MODE {
    uint32_t AdapterId;
    uint32_t Attributes;
    uint32_t IoAlign;
};

struct EFI_EXT_SCSI_PASS_THRU_SCSI_REQUEST_PACKET {
    uint64_t Timeout; // in units of 100 ns; 0 waits for ever
    void* InDataBuffer;
    const void* OutDataBuffer;
    void* SenseData;
    const void* Cdb;
    uint32_t InTransferLength;
    uint32_t OutTransferLength;
    uint8_t CdbLength;
    uint8_t DataDirection;
    uint8_t HostAdapterStatus;
    uint8_t TargetStatus;
    uint8_t SenseDataLength;
};
static_assert(sizeof(EFI_EXT_SCSI_PASS_THRU_SCSI_REQUEST_PACKET) == 56);

// A target is TARGET_MAX_BYTES long. All ones stands for "before the first".
struct EFI_EXT_SCSI_PASS_THRU_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gExtScsiPassThruProtocolGuid;
    using SELF = EFI_EXT_SCSI_PASS_THRU_PROTOCOL;

    EFI_EXT_SCSI_PASS_THRU_MODE* Mode;
    EFI_STATUS(*PassThru)
    (SELF* self, const uint8_t* target, uint64_t lun,
     EFI_EXT_SCSI_PASS_THRU_SCSI_REQUEST_PACKET* packet, EFI_EVENT event);
    EFI_STATUS (*GetNextTargetLun)(SELF* self, uint8_t** target, uint64_t* lun);
    EFI_STATUS(*BuildDevicePath)
    (SELF* self, const uint8_t* target, uint64_t lun, EFI_DEVICE_PATH_PROTOCOL** node);
    EFI_STATUS(*GetTargetLun)
    (SELF* self, const EFI_DEVICE_PATH_PROTOCOL* node, uint8_t** target, uint64_t* lun);
    EFI_STATUS (*ResetChannel)(SELF* self);
    EFI_STATUS (*ResetTargetLun)(SELF* self, const uint8_t* target, uint64_t lun);
    EFI_STATUS (*GetNextTarget)(SELF* self, uint8_t** target);
};
static_assert(sizeof(EFI_EXT_SCSI_PASS_THRU_PROTOCOL) == 64);
