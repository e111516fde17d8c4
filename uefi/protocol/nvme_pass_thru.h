// NVM Express Pass Thru, as far as sending a command needs it.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gNvmePassThruProtocolGuid = "52c78312-8edc-4233-98f2-1a1aa5e388a5"_guid;

constexpr uint8_t NVME_CDW10_VALID = 0x04;
constexpr uint8_t NVME_ADMIN_QUEUE = 0;

struct EFI_NVM_EXPRESS_COMMAND {
    uint32_t Cdw0; // the opcode is its low byte
    uint8_t Flags;
    uint32_t Nsid;
    uint32_t Cdw2, Cdw3, Cdw10, Cdw11, Cdw12, Cdw13, Cdw14, Cdw15;
};
static_assert(sizeof(EFI_NVM_EXPRESS_COMMAND) == 44);

struct EFI_NVM_EXPRESS_COMPLETION {
    uint32_t DW[4];
};

struct EFI_NVM_EXPRESS_PASS_THRU_COMMAND_PACKET {
    uint64_t CommandTimeout;
    void* TransferBuffer;
    uint32_t TransferLength;
    void* MetadataBuffer;
    uint32_t MetadataLength;
    uint8_t QueueType;
    const EFI_NVM_EXPRESS_COMMAND* NvmeCmd;
    EFI_NVM_EXPRESS_COMPLETION* NvmeCompletion;
};
static_assert(sizeof(EFI_NVM_EXPRESS_PASS_THRU_COMMAND_PACKET) == 56);

struct EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gNvmePassThruProtocolGuid;
    using SELF = EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL;
    using PACKET = EFI_NVM_EXPRESS_PASS_THRU_COMMAND_PACKET;

    void* Mode;
    EFI_STATUS (*PassThru)(SELF* self, uint32_t namespaceId, PACKET* packet, EFI_EVENT event);
    void* GetNextNamespace;
    void* BuildDevicePath;
    void* GetNamespace;
};
