// The shell's own script in every document of the window (host page, dashboard frame, frames
// inside it, and whatever replaces the host page), in a script world of its own: neither the
// host page nor the dashboard sees it.
//
// The web view's shortcuts (history, reload, home) act only on a key the page leaves alone. The
// engine tells the window a key was handled when its own default action ran (Alt+Left and
// Alt+Home scroll), so the window cannot make that check; this script makes it where the key
// went: it listens first, and once the page's listeners are done and none cancelled the key, it
// asks the shell which command the key means (the native handler of this world, which matches
// it against the shell's one table) and carries that command out here, in the document the key
// went to. Where the shell registers no such handler (its key equivalents are the web view's
// own), the script only answers the host page's reload request.
(() => {
  'use strict';
  const APP_ORIGIN = '__MIRVOLT_APP_ORIGIN__';
  const HOST_PAGE = `${APP_ORIGIN}/`;
  const FRAME_ID = '@kFrameId@';
  const FIELD = '@kShellMessageField@';
  const REQUEST = '@kReloadFrameRequest@';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const keyHandler = handlers && handlers['@kViewKeyHandler@'];

  const isHostPage = () => location.origin === APP_ORIGIN
    && document.getElementById(FRAME_ID) !== null;

  // In the host page a reload is the dashboard frame's, at its current address, which the host
  // page cannot read across origins: it asks the frame's copy of this script. Every other
  // document reloads itself.
  function reload() {
    const frame = window.top === window && isHostPage() ? document.getElementById(FRAME_ID) : null;
    if (frame) frame.contentWindow?.postMessage({ [FIELD]: REQUEST }, '*');
    else location.reload();
  }

  const COMMANDS = {
    '@kBackCommand@': () => history.back(),
    '@kForwardCommand@': () => history.forward(),
    '@kReloadCommand@': reload,
    '@kHomeCommand@': () => { window.top.location.href = HOST_PAGE; },
  };

  if (keyHandler) {
    addEventListener('keydown', (event) => {
      // A key that a page script made up is not the user's.
      if (!event.isTrusted) return;
      const key = JSON.stringify([event.key, event.ctrlKey, event.altKey, event.shiftKey,
        event.metaKey]);
      // After the dispatch, the page's listeners have all had the key (also when frame_focus.js
      // sent it again from the element the page chose).
      setTimeout(() => {
        if (event.defaultPrevented) return;
        keyHandler.postMessage(key).then((name) => {
          if (typeof name === 'string' && Object.hasOwn(COMMANDS, name)) COMMANDS[name]();
        }, () => {});
      }, 0);
    }, true);
  }

  // The dashboard frame takes the host page's request before its own listeners and stops it
  // there, so the dashboard never sees it.
  if (window.top !== window && window.parent === window.top) {
    addEventListener('message', (event) => {
      const data = event.data;
      if (event.source !== window.parent || event.origin !== APP_ORIGIN) return;
      if (data === null || typeof data !== 'object' || data[FIELD] !== REQUEST) return;
      event.stopImmediatePropagation();
      location.reload();
    }, true);
  }
})();
