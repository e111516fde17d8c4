// Where the processor enters the core for its interrupts, and where the core enters an image.

    .set kHomeSpace, 32
    .set kSseStateSize, 512

    .text

// The firmware itself uses no SSE, but another's notification may, and so may what is interrupted.
    .globl AlarmEntry
AlarmEntry:
    .irp register, rax, rcx, rdx, r8, r9, r10, r11
    pushq %\register
    .endr
    subq $(kHomeSpace + kSseStateSize), %rsp
    fxsave kHomeSpace(%rsp)
    cld
    call OnAlarmInterrupt
    fxrstor kHomeSpace(%rsp)
    addq $(kHomeSpace + kSseStateSize), %rsp
    .irp register, r11, r10, r9, r8, rdx, rcx, rax
    popq %\register
    .endr
    .globl SpuriousEntry
SpuriousEntry:
    iretq

// CallWithWayOut(image, table, entry, way): the way out is the stack pointer, above which lies
// everything that a call must preserve.
    .set kFrameSize, kHomeSpace + kSseStateSize + 8
    .globl CallWithWayOut
CallWithWayOut:
    .irp register, rbx, rbp, rdi, rsi, r12, r13, r14, r15
    pushq %\register
    .endr
    subq $kFrameSize, %rsp
    fxsave kHomeSpace(%rsp)
    movq %rsp, (%r9)
    call *%r8
Return:
    fxrstor kHomeSpace(%rsp)
    addq $kFrameSize, %rsp
    .irp register, r15, r14, r13, r12, rsi, rdi, rbp, rbx
    popq %\register
    .endr
    ret

// TakeWayOut(way, status)
    .globl TakeWayOut
TakeWayOut:
    movq %rcx, %rsp
    movq %rdx, %rax
    jmp Return
