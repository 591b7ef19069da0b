// For the compile check only: the few Network framework names the macOS backend uses (the path
// monitor that reports the network's return), as Apple's Network framework documentation gives
// them, since GNUstep has no Network framework. Each is checked against
// tests/cocoa/reference/webkit-appkit-api.tsv by check-api.py. On a Mac the system's
// <Network/Network.h> is used, where these objects are Objective-C objects; here they are plain
// pointers, released with nw_release as the backend does.
#pragma once

#include <dispatch/dispatch.h>

#define MIRVOLT_NW_MACOS(version) __attribute__((availability(macos, introduced = version)))

struct nw_path_monitor_s;
struct nw_path_s;
typedef struct nw_path_monitor_s* nw_path_monitor_t;
typedef struct nw_path_s* nw_path_t;

typedef enum {
  nw_path_status_invalid = 0,
  nw_path_status_satisfied = 1,
  nw_path_status_unsatisfied = 2,
  nw_path_status_satisfiable = 3,
} nw_path_status_t;

typedef void (^nw_path_monitor_update_handler_t)(nw_path_t _Nonnull path);

extern "C" {
nw_path_monitor_t _Nonnull nw_path_monitor_create(void) MIRVOLT_NW_MACOS(10.14);
void nw_path_monitor_set_queue(nw_path_monitor_t _Nonnull monitor, dispatch_queue_t _Nonnull queue)
    MIRVOLT_NW_MACOS(10.14);
void nw_path_monitor_set_update_handler(nw_path_monitor_t _Nonnull monitor,
                                        nw_path_monitor_update_handler_t _Nonnull update_handler)
    MIRVOLT_NW_MACOS(10.14);
void nw_path_monitor_start(nw_path_monitor_t _Nonnull monitor) MIRVOLT_NW_MACOS(10.14);
void nw_path_monitor_cancel(nw_path_monitor_t _Nonnull monitor) MIRVOLT_NW_MACOS(10.14);
nw_path_status_t nw_path_get_status(nw_path_t _Nonnull path) MIRVOLT_NW_MACOS(10.14);
void nw_release(void* _Nonnull object) MIRVOLT_NW_MACOS(10.14);
}
