// For the compile check only: GNUstep's headers include <Block.h>, the name macOS gives its
// blocks runtime header, when compiling for an Apple target; the entry points are the same.
#pragma once
#include <objc/blocks_runtime.h>
