// For the compile check only: the x86 host's <gnu/stubs.h> names this file for every target
// that is not x86-64; the 64-bit list is the one that fits an LP64 target.
#include <gnu/stubs-64.h>
