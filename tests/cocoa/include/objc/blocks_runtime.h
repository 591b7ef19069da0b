// For the compile check only (tests/cocoa/check-syntax.sh). GNUstep's headers include this
// file when the compiler has blocks; Debian's GNUstep is built on GCC's Objective-C runtime,
// which ships no blocks runtime header. These are the block copy/release entry points every
// blocks runtime provides; nothing of the check is linked, so declarations are enough.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif
void* _Block_copy(const void* block);
void _Block_release(const void* block);
#ifdef __cplusplus
}
#endif

#define Block_copy(block) ((__typeof(block))_Block_copy((const void*)(block)))
#define Block_release(block) _Block_release((const void*)(block))
