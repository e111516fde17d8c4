// One entry for each of the processor's exceptions, 16 bytes apart, for the reset code and the
// core alike. Each gives ReportException(vector, frame), and none returns.

    .set kHomeSpace, 32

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
// an error code. So the alignment tells where the frame is.
AnyException:
    orq $8, %rsp
    movq %rsp, %rdx
    subq $(kHomeSpace + 8), %rsp
    call ReportException
