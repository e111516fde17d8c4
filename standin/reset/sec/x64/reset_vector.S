// From the reset vector to C++: real mode, protected mode, then long mode with the first 4 GiB
// mapped one to one. The image lies at 0xFFFF0000, where the code segment begins after a reset.

    .set kCode32Selector, 0x10
    .set kDataSelector, 0x18
    .set kCode64Selector, 0x38
    .set kGdtLimit, 0x47

    .set kCr0Protection, 1 << 0
    .set kCr0Coprocessor, (1 << 1) | (1 << 4) | (1 << 5)
    .set kCr0Paging, 1 << 31
    .set kCr4LongAddresses, 1 << 5
    .set kCr4Sse, (1 << 9) | (1 << 10)
    .set kEferMsr, 0xC0000080
    .set kEferLongMode, 1 << 8

    .set kPageSize, 0x1000
    .set kLargePageSize, 0x200000
    .set kDirectoryCount, 4
    .set kTableEntry, 0x23     // present, writable, accessed
    .set kLargePageEntry, 0xE3 // the same, dirty and large

    .text
    .code16
    .globl ResetEntry
ResetEntry:
    cli
    cld
    movl $GdtRegister@IMGREL, %ebx
    lgdtl %cs:(%bx)
    movl $(kCr0Protection | kCr0Coprocessor), %eax // which also turns the caches on
    movl %eax, %cr0
    ljmpl $kCode32Selector, $ProtectedMode

    .code32
ProtectedMode:
    movl $kDataSelector, %eax
    movl %eax, %ds
    movl %eax, %es
    movl %eax, %fs
    movl %eax, %gs
    movl %eax, %ss

    // The top-level table, one table of directory pointers, then the directories.
    movl gSecPageTables, %ebx
    movl %ebx, %edi
    movl $(2 * kPageSize / 4), %ecx
    xorl %eax, %eax
    rep stosl

    leal (kPageSize + kTableEntry)(%ebx), %eax
    movl %eax, (%ebx)
NextDirectory:
    addl $kPageSize, %eax
    movl %eax, kPageSize(%ebx, %ecx, 8)
    incl %ecx
    cmpl $kDirectoryCount, %ecx
    jb NextDirectory

    movl $kLargePageEntry, %eax
NextLargePage:
    movl %eax, (%edi)
    movl $0, 4(%edi)
    addl $8, %edi
    addl $kLargePageSize, %eax
    jnc NextLargePage

    movl %ebx, %cr3
    movl $(kCr4LongAddresses | kCr4Sse), %eax
    movl %eax, %cr4
    movl $kEferMsr, %ecx
    rdmsr
    orl $kEferLongMode, %eax
    wrmsr
    movl $(kCr0Protection | kCr0Coprocessor | kCr0Paging), %eax
    movl %eax, %cr0
    ljmpl $kCode64Selector, $LongMode

    .code64
LongMode:
    movl gSecStackTop(%rip), %esp
    fninit
    subq $32, %rsp // the callee's home space
    call SecMain

GdtRegister:
    .word kGdtLimit
    .long gSecGdt
