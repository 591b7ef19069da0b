// For the compile check only: the few Grand Central Dispatch names the macOS backend uses, as
// Apple's dispatch documentation gives them (all macOS 10.6), since GNUstep has no libdispatch
// headers. On a Mac, Foundation brings the real <dispatch/dispatch.h>, where dispatch objects
// are Objective-C objects; here a source converts to an object by C++ inheritance instead.
#pragma once

#include <stdint.h>

struct dispatch_object_s {};
struct dispatch_source_s : dispatch_object_s {};
struct dispatch_queue_s : dispatch_object_s {};
struct dispatch_source_type_s;
typedef struct dispatch_object_s* dispatch_object_t;
typedef struct dispatch_source_s* dispatch_source_t;
typedef struct dispatch_queue_s* dispatch_queue_t;
typedef const struct dispatch_source_type_s* dispatch_source_type_t;
typedef void (^dispatch_block_t)(void);

extern "C" {
extern const struct dispatch_source_type_s _dispatch_source_type_write;
extern const struct dispatch_source_type_s _dispatch_source_type_signal;
extern struct dispatch_queue_s _dispatch_main_q;
dispatch_source_t _Nonnull dispatch_source_create(dispatch_source_type_t _Nonnull type,
                                                  uintptr_t handle, uintptr_t mask,
                                                  dispatch_queue_t _Nullable queue);
void dispatch_source_set_event_handler(dispatch_source_t _Nonnull source,
                                       dispatch_block_t _Nullable handler);
void dispatch_resume(dispatch_object_t _Nonnull object);
void dispatch_suspend(dispatch_object_t _Nonnull object);
}

#define DISPATCH_SOURCE_TYPE_WRITE (&_dispatch_source_type_write)
#define DISPATCH_SOURCE_TYPE_SIGNAL (&_dispatch_source_type_signal)
#define dispatch_get_main_queue() (&_dispatch_main_q)
