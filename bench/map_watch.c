/* Reports the first top-level window mapped on the X screen of $DISPLAY: selects structure
 * events of the root window's children, prints "ready" once the server has the selection, then,
 * for the first MapNotify of a window that is not override-redirect (a menu or tooltip would
 * be), prints "map <window id> <ns> <width>x<height>" with CLOCK_MONOTONIC nanoseconds read as
 * the event arrives, and exits. Under a reparenting window manager that window is the manager's
 * frame, mapped once the client is. CLOCK_MONOTONIC is the clock of node's process.hrtime, so the
 * figure compares with a spawn time taken there. */
#include <X11/Xlib.h>

#include <stdio.h>
#include <time.h>

int main(void) {
  Display *display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "map_watch: cannot open display\n");
    return 1;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  printf("ready\n");
  fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (event.type != MapNotify || event.xmap.override_redirect) continue;
    XWindowAttributes attributes = {0};
    XGetWindowAttributes(display, event.xmap.window, &attributes);
    printf("map 0x%lx %lld %dx%d\n", (unsigned long)event.xmap.window,
           (long long)now.tv_sec * 1000000000LL + now.tv_nsec, attributes.width, attributes.height);
    fflush(stdout);
    break;
  }
  XCloseDisplay(display);
  return 0;
}
