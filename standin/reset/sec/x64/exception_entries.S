// One entry for each of the processor's exceptions, 16 bytes apart. None returns.

    .text
    .balign 16
    .globl ExceptionEntries
ExceptionEntries:
    .set vector, 0
    .rept 32
    .balign 16
    movl $vector, %ecx
    jmp AnyException
    .set vector, vector + 1
    .endr

// The processor aligns the stack to 16 bytes before it pushes five words and, for some exceptions,
// an error code. So the alignment tells where the return address is.
AnyException:
    orq $8, %rsp
    movq (%rsp), %rdx
    subq $40, %rsp
    call ReportException
