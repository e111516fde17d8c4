// The boot-script executor. It is copied to the start of a page below 1 MiB, and runs there.
//
// Its script is empty: PlatformPeim has set up the chipset again, and the operating system restores
// the devices.

// RESUME_RETURN_STATE
#define RETURN_STATUS 2
#define RETURN_ENTRY_POINT 10
#define RETURN_STACK_POINTER 18
#define TRANSFER_TO_REAL_MODE 26

#define HOME_SPACE 32
#define CODE16 0x08
#define DATA16 0x10
#define CR0_PROTECTION 0
#define CR0_PAGING 31
#define EFER 0xC0000080

    .section .rdata, "dr"
    .globl ExecutorCode, ExecutorCodeEnd
    .balign 8
    .code64

// (context, state)
ExecutorCode:
    movq $0, RETURN_STATUS(%rdx)
    leaq TransferToRealMode(%rip), %rax
    movq %rax, TRANSFER_TO_REAL_MODE(%rdx)
    movq RETURN_STACK_POINTER(%rdx), %rsp
    andq $-16, %rsp
    subq $HOME_SPACE, %rsp
    call *RETURN_ENTRY_POINT(%rdx)

// (vector)
TransferToRealMode:
    cli
    movl %ecx, %eax
    andl $15, %eax
    shrl $4, %ecx
    movw %ax, Vector(%rip)
    movw %cx, Vector + 2(%rip)

    // 16-bit code reaches only 64 KiB, so its segment must begin at this page.
    leaq ExecutorCode(%rip), %rax
    orl %eax, Gdt + CODE16 + 2(%rip)
    addq $Gdt - ExecutorCode, %rax
    movq %rax, Gdtr + 2(%rip)
    lgdt Gdtr(%rip)
    pushq $CODE16
    pushq $Code16 - ExecutorCode
    lretq

    .code16
Code16:
    movw $DATA16, %ax
    movw %ax, %ds
    movw %ax, %es
    movw %ax, %fs
    movw %ax, %gs
    movw %ax, %ss
    movl %cr0, %ebx
    btrl $CR0_PAGING, %ebx
    movl %ebx, %cr0
    xorl %eax, %eax
    xorl %edx, %edx
    movl $EFER, %ecx
    wrmsr
    movl %eax, %cr4
    lidtl %cs:RealModeIdtr - ExecutorCode
    btrl $CR0_PROTECTION, %ebx
    movl %ebx, %cr0
    ljmpw *%cs:Vector - ExecutorCode

    .balign 8
Gdt:
    .quad 0, 0x00009B000000FFFF, 0x000093000000FFFF
Gdtr:
    .word Gdtr - Gdt - 1
    .quad 0
RealModeIdtr:
    .word 0x3FF
    .long 0
Vector:
    .word 0, 0
ExecutorCodeEnd:
