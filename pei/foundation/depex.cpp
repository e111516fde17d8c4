#include "pei/foundation/depex.h"

#include <array>

#include "pei/lib/services.h"

namespace pei {
namespace {

// A PPI is looked up only when its value is needed.
struct OPERAND {
    bool Value;
    const void* Guid;

    bool IsTrue() const
    {
        return Guid ? InvokeLocatePpi(LoadUnaligned<EFI_GUID>(Guid)) != nullptr : Value;
    }
};

// An expression that nests deeper is refused.
constexpr size_t kDeepestStack = 64;

// Each operation says whether the stack allowed it.
class OperandStack {
public:
    bool Push(OPERAND operand)
    {
        if (count_ == operands_.size())
            return false;
        operands_[count_++] = operand;
        return true;
    }

    // `decisive` is the value that settles the result alone: false for AND, true for OR.
    bool Combine(bool decisive)
    {
        if (count_ < 2)
            return false;
        if (operands_[--count_].IsTrue() == decisive)
            Top() = {.Value = decisive};
        return true;
    }

    bool Negate()
    {
        if (count_ == 0)
            return false;
        Top() = {.Value = !Top().IsTrue()};
        return true;
    }

    bool IsJustTrue() { return count_ == 1 && Top().IsTrue(); }

private:
    OPERAND& Top() { return operands_[count_ - 1]; }

    std::array<OPERAND, kDeepestStack> operands_;
    size_t count_ = 0;
};

bool Execute(uint8_t opcode, ByteReader& reader, OperandStack& stack)
{
    switch (opcode) {
    case EFI_DEP_PUSH: {
        const std::optional<Bytes> guid = reader.ReadBytes(sizeof(EFI_GUID));
        return guid && stack.Push({.Guid = guid->data()});
    }
    case EFI_DEP_AND:
    case EFI_DEP_OR:
        return stack.Combine(opcode == EFI_DEP_OR);
    case EFI_DEP_NOT:
        return stack.Negate();
    case EFI_DEP_TRUE:
    case EFI_DEP_FALSE:
        return stack.Push({.Value = opcode == EFI_DEP_TRUE});
    default:
        return false;
    }
}

} // namespace

bool EvaluateDepex(Bytes expression)
{
    OperandStack stack;
    ByteReader reader(expression);
    while (const std::optional<uint8_t> opcode = reader.Read<uint8_t>()) {
        if (*opcode == EFI_DEP_END)
            return stack.IsJustTrue();
        if (!Execute(*opcode, reader, stack))
            break;
    }
    return false;
}

bool DepexSatisfied(EFI_PEI_FILE_HANDLE file)
{
    const Result<Bytes> expression = InvokeFindSectionData(EFI_SECTION_PEI_DEPEX, file);
    return !expression || EvaluateDepex(*expression);
}

} // namespace pei
