// Declarations for the compile check only (tests/cocoa/check-syntax.sh), force-included into
// every file it compiles. The check compiles against this machine's C library headers, which
// declare some functions differently from macOS; for each such function the program calls,
// this file puts the macOS prototype (from Apple's documentation of the system headers) in
// place of the host's, so a call in the Linux form fails here as it would on a Mac. Nothing
// here is part of a build on a Mac, and nothing is linked or run.
#pragma once

#include <pthread.h>

#ifdef __cplusplus
extern "C" {
#endif

// <pthread.h> on macOS (10.6 and later): names the calling thread only, with no thread
// argument; glibc's form takes the thread first.
int mirvolt_macos_pthread_setname_np(const char* name)
    __attribute__((availability(macos, introduced = 10.6)));

#ifdef __cplusplus
}
#endif

#define pthread_setname_np mirvolt_macos_pthread_setname_np
