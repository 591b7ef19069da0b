// The shell's own script in the dashboard frame, in a script world of its own (the dashboard's
// scripts never see it). It reloads the frame's document at its current address when the host
// page's shell script asks, which the host page cannot do across origins. It listens before the
// dashboard's own listeners and stops the request there, so the dashboard never sees it.
(() => {
  'use strict';
  if (window.top === window || window.parent !== window.top) return;
  addEventListener('message', (event) => {
    if (event.source !== window.parent || event.origin !== '@APP_ORIGIN@') return;
    const data = event.data;
    if (data === null || typeof data !== 'object' || data.mirvoltShell !== 'reload-frame') return;
    event.stopImmediatePropagation();
    location.reload();
  }, true);
})();
