// Checked walks over the packages of a package list and over the opcodes of a forms package.
#pragma once

#include "base/byte_reader.h"
#include "uefi/ifr.h"

struct HII_PACKAGE {
    uint8_t Type;
    Bytes Encoded; // with its header

    Bytes Body() const { return Encoded.subspan(sizeof(EFI_HII_PACKAGE_HEADER)); }
};

class PackageReader {
public:
    // `list` begins with the list's header.
    explicit PackageReader(Bytes list) : reader_(TailOf(list, sizeof(EFI_HII_PACKAGE_LIST_HEADER)))
    {}

    // The end package comes too. After the last one, AtEnd tells the end from a bad length.
    std::optional<HII_PACKAGE> Next()
    {
        const auto header = reader_.Peek<EFI_HII_PACKAGE_HEADER>();
        if (!header || header->Length() < sizeof(*header))
            return std::nullopt;
        const std::optional<Bytes> encoded = reader_.ReadBytes(header->Length());
        if (!encoded)
            return std::nullopt;
        return HII_PACKAGE{header->Type(), *encoded};
    }

    bool AtEnd() const { return reader_.AtEnd(); }

private:
    ByteReader reader_;
};

struct IFR_OPCODE {
    EFI_IFR_OP Code;
    bool OpensScope;
    Bytes Encoded; // with its header

    Bytes Body() const { return Encoded.subspan(sizeof(EFI_IFR_OP_HEADER)); }

    // Nothing when the opcode is too short.
    template <typename T>
    std::optional<T> As() const
    {
        return ReadAt<T>(Body());
    }
};

class IfrReader {
public:
    explicit IfrReader(Bytes opcodes) : reader_(opcodes) {}

    std::optional<IFR_OPCODE> Next()
    {
        const auto header = reader_.Peek<EFI_IFR_OP_HEADER>();
        const size_t length = header ? header->LengthAndScope & EFI_IFR_LENGTH_MASK : 0;
        if (length < sizeof(EFI_IFR_OP_HEADER) || length > reader_.Remaining())
            return std::nullopt;
        return IFR_OPCODE{header->OpCode, (header->LengthAndScope & EFI_IFR_SCOPE) != 0,
                          *reader_.ReadBytes(length)};
    }

    // The next one that is wanted.
    std::optional<IFR_OPCODE> Find(auto wanted)
    {
        std::optional<IFR_OPCODE> opcode = Next();
        while (opcode && !wanted(*opcode))
            opcode = Next();
        return opcode;
    }

    size_t Offset() const { return reader_.Offset(); }
    bool AtEnd() const { return reader_.AtEnd(); }

private:
    ByteReader reader_;
};

// The bytes that a value of this type takes in an opcode or a store; 0 where that varies.
constexpr size_t IfrValueWidth(EFI_IFR_TYPE type)
{
    constexpr uint8_t kWidths[] = {1, 2, 4, 8, 1, 3, 4, 2};
    return type < std::size(kWidths) ? kWidths[type] : 0;
}
