// Restoring compressed data through the firmware's Decompress protocol.
#pragma once

#include "base/dxe/protocol.h"
#include "uefi/protocol/decompress.h"

namespace shell::debug1 {

// A stream whose header the firmware has accepted. The bytes must outlive it.
class CompressedStream {
public:
    // EFI_UNSUPPORTED without the protocol.
    static Result<CompressedStream> Open(Bytes bytes)
    {
        CompressedStream stream;
        stream.bytes_ = bytes;
        stream.protocol_ =
            TRY(Require(LocateProtocolOrNull<EFI_DECOMPRESS_PROTOCOL>(), EFI_UNSUPPORTED));
        TRY(stream.protocol_->GetInfo(stream.protocol_, bytes.data(), bytes.size(),
                                      &stream.originalSize_, &stream.scratchSize_));
        return stream;
    }

    size_t OriginalSize() const { return originalSize_; }

    Result<PoolArray<uint8_t>> Decompress() const
    {
        auto original = TRY(Allocated(PoolArray<uint8_t>::Allocate(originalSize_)));
        const auto scratch = TRY(Allocated(PoolArray<uint8_t>::Allocate(scratchSize_)));
        TRY(protocol_->Decompress(protocol_, bytes_.data(), bytes_.size(), original.Data(),
                                  originalSize_, scratch.Data(), scratchSize_));
        return original;
    }

private:
    EFI_DECOMPRESS_PROTOCOL* protocol_ = nullptr;
    Bytes bytes_;
    uint32_t originalSize_ = 0;
    uint32_t scratchSize_ = 0;
};

} // namespace shell::debug1
