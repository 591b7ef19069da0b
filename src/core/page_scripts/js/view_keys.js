// The shell's own script in every document of the window (host page, dashboard frame, frames
// inside it, and whatever replaces the host page), in a script world of its own: neither the
// host page nor the dashboard sees it.
//
// The web view's shortcuts (history, reload, home) act only on a key the page leaves alone. The
// engine tells the window a key was handled when its own default action ran (Alt+Left and
// Alt+Home scroll), so the window cannot make that check; this script makes it where the key
// went: it listens first, and once the page's listeners are done it acts when none cancelled
// the key. The table of keys comes from the shell.
(() => {
  'use strict';
  const SHORTCUTS = @SHORTCUTS@;
  const APP_ORIGIN = '@APP_ORIGIN@';
  const HOST_PAGE = `${APP_ORIGIN}/`;
  const REQUEST = 'reload-frame';

  const isHostPage = () => location.origin === APP_ORIGIN
    && document.getElementById('mirvolt-frame') !== null;

  // In the host page a reload is the dashboard frame's, at its current address, which the host
  // page cannot read across origins: it asks the frame's copy of this script. Every other
  // document reloads itself.
  function reload() {
    const frame = window.top === window && isHostPage() ? document.getElementById('mirvolt-frame') : null;
    if (frame) frame.contentWindow?.postMessage({ mirvoltShell: REQUEST }, '*');
    else location.reload();
  }

  const COMMANDS = {
    back: () => history.back(),
    forward: () => history.forward(),
    reload,
    home: () => { window.top.location.href = HOST_PAGE; },
  };

  addEventListener('keydown', (event) => {
    if (event.metaKey || !event.isTrusted) return;
    const hit = SHORTCUTS.find((s) => s.key === event.key && s.ctrl === event.ctrlKey
      && s.alt === event.altKey && s.shift === event.shiftKey);
    if (!hit) return;
    // After the dispatch, the page's listeners have all had the key.
    setTimeout(() => {
      if (!event.defaultPrevented) COMMANDS[hit.command]();
    }, 0);
  }, true);

  // The dashboard frame takes the host page's request before its own listeners and stops it
  // there, so the dashboard never sees it.
  if (window.top !== window && window.parent === window.top) {
    addEventListener('message', (event) => {
      const data = event.data;
      if (event.source !== window.parent || event.origin !== APP_ORIGIN) return;
      if (data === null || typeof data !== 'object' || data.mirvoltShell !== REQUEST) return;
      event.stopImmediatePropagation();
      location.reload();
    }, true);
  }
})();
