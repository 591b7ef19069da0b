// For the compile check only: lets the x86-64 host's C library headers serve an arm64 target.
// glibc's x86 word-size header takes any target that is not x86-64 for a 32-bit one; arm64
// macOS is LP64, like the host.
#define __WORDSIZE 64
#define __WORDSIZE_TIME64_COMPAT32 1
#define __SYSCALL_WORDSIZE 64
