// The iSCSI Boot Firmware Table, from which an operating system learns how to reach its boot disk.
#pragma once

#include "uefi/acpi.h"

constexpr uint32_t kIbftSignature = Signature("iBFT");
constexpr uint8_t kIbftRevision = 1;
constexpr size_t kIbftAlignment = 8; // of every structure

struct [[gnu::packed]] IBFT_HEADER {
    ACPI_TABLE_HEADER Acpi;
    uint8_t Reserved[12];
};
static_assert(sizeof(IBFT_HEADER) == 48);

enum IBFT_FLAGS : uint8_t { kIbftValid = 1, kIbftBootSelected = 2, kIbftGlobal = 4 };

struct [[gnu::packed]] IBFT_STRUCTURE {
    enum ID : uint8_t { Control = 1, Initiator, Nic, Target };

    ID Id;
    uint8_t Version = 1;
    uint16_t Length;
    uint8_t Index;
    uint8_t Flags;
};

// The length leaves out the NUL. Every offset counts from the start of the table.
struct [[gnu::packed]] IBFT_STRING {
    uint16_t Length;
    uint16_t Offset;
};

// Pairs follow, and there is room for at least kLeastPairs of them.
struct [[gnu::packed]] IBFT_CONTROL {
    static constexpr size_t kLeastPairs = 2;

    struct [[gnu::packed]] PAIR {
        uint16_t NicOffset;
        uint16_t TargetOffset;
    };

    IBFT_STRUCTURE Header;
    uint16_t Extensions;
    uint16_t InitiatorOffset;
};
static_assert(sizeof(IBFT_CONTROL) == 10);

// In this and the next two, an IPv4 address is written as ::ffff:a.b.c.d.
struct [[gnu::packed]] IBFT_INITIATOR {
    IBFT_STRUCTURE Header;
    EFI_IPv6_ADDRESS IsnsServer;
    EFI_IPv6_ADDRESS SlpServer;
    EFI_IPv6_ADDRESS PrimaryRadiusServer;
    EFI_IPv6_ADDRESS SecondaryRadiusServer;
    IBFT_STRING Name;
};
static_assert(sizeof(IBFT_INITIATOR) == 74);

struct [[gnu::packed]] IBFT_NIC {
    enum ORIGIN : uint8_t { Manual = 1, Dhcp = 3 };

    IBFT_STRUCTURE Header;
    EFI_IPv6_ADDRESS Address;
    uint8_t PrefixLength;
    ORIGIN Origin;
    EFI_IPv6_ADDRESS Gateway;
    EFI_IPv6_ADDRESS PrimaryDns;
    EFI_IPv6_ADDRESS SecondaryDns;
    EFI_IPv6_ADDRESS DhcpServer;
    uint16_t Vlan;
    uint8_t Mac[6];
    uint16_t PciLocation;
    IBFT_STRING HostName;
};
static_assert(sizeof(IBFT_NIC) == 102);

struct [[gnu::packed]] IBFT_TARGET {
    enum CHAP : uint8_t { NoChap, OneWayChap, MutualChap };

    IBFT_STRUCTURE Header;
    EFI_IPv6_ADDRESS Address;
    uint16_t Port;
    uint64_t Lun;
    CHAP ChapType;
    uint8_t NicIndex;
    IBFT_STRING Name;
    IBFT_STRING ChapName;
    IBFT_STRING ChapSecret;
    IBFT_STRING ReverseChapName;
    IBFT_STRING ReverseChapSecret;
};
static_assert(sizeof(IBFT_TARGET) == 54);
