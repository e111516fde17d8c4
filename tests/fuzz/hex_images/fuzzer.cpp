// Any bytes as what hexedit loads, then cut, pasted and typed into. The input is a counted run of
// edits, then the bytes. After each edit the image must hold what a plain vector holds, in lines
// of 16.
#include <vector>

#include "base/byte_reader.h"
#include "shell/commands/diagnostic/editors/hex/buffer_image.h"
#include "tests/support/fake_firmware.h"

using namespace shell::debug1;

namespace {

// An edit is a kind, an offset and a count, one byte each.
enum EDIT_KIND : uint8_t { kRemove, kInsert, kAppendEmptyLine, kAppendByte, kKinds };

void RequireSameAs(const HexImage& image, const std::vector<uint8_t>& model)
{
    // A byte appended to the last line fills it before an empty line is put behind it.
    const size_t lines = model.size() / kHexBytesPerLine + 1;
    const bool justFilled = model.size() % kHexBytesPerLine == 0 && image.LineCount() == lines - 1;
    if (!BytesEqual(image.All(), model) || (image.LineCount() != lines && !justFilled))
        __builtin_trap();
    size_t offset = 0;
    for (size_t row = 0; row < image.LineCount(); row++) {
        const std::span<const uint8_t> line = image.Line(row);
        if ((row + 1 < image.LineCount() && line.size() != kHexBytesPerLine) ||
            !BytesEqual(line, Bytes(model).subspan(offset, line.size())))
            __builtin_trap();
        offset += line.size();
    }
    if (offset != model.size() || !image.Line(image.LineCount()).empty())
        __builtin_trap();

    std::vector<uint8_t> copy(model.size() + 1, 0xA5);
    image.CopyTo(copy);
    if (!BytesEqual(Bytes(copy).first(model.size()), model) || copy.back() != 0xA5)
        __builtin_trap();
}

void Edit(HexImage& image, std::vector<uint8_t>& model, Bytes edit)
{
    const size_t offset = edit[1];
    const size_t count = edit[2];
    const bool fits = offset <= model.size() && count <= model.size() - offset;
    switch (edit[0] % kKinds) {
    case kRemove: {
        std::vector<uint8_t> saved(count);
        if ((image.Remove(offset, count, saved) == EFI_SUCCESS) != fits)
            __builtin_trap();
        if (fits)
            model.erase(model.begin() + offset, model.begin() + offset + count);
        break;
    }
    case kInsert: {
        const std::vector<uint8_t> bytes(count, edit[0]);
        if (image.Insert(offset, bytes) == EFI_SUCCESS)
            model.insert(model.begin() + std::min(offset, model.size()), bytes.begin(),
                         bytes.end());
        break;
    }
    case kAppendEmptyLine:
        image.AppendEmptyLine();
        break;
    case kAppendByte:
        if (image.LineSize(image.LineCount() - 1) < kHexBytesPerLine && image.AppendByte(edit[1]))
            model.push_back(edit[1]);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FakeFirmware firmware;
    ByteReader input({data, size});
    const Bytes edits = input.ReadCounted<uint8_t>().value_or(Bytes());
    std::vector<uint8_t> model(input.Rest().begin(), input.Rest().end());
    HexImage image;
    if (!image.Assign(model))
        return 0;
    RequireSameAs(image, model);
    for (ByteReader reader(edits); const auto edit = reader.ReadBytes(3);) {
        Edit(image, model, *edit);
        RequireSameAs(image, model);
    }
    return 0;
}
