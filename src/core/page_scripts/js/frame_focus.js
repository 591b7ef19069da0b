// The shell's script in the view world of the document in the dashboard frame (the frame right
// under the host page): the element the dashboard chose gets the keys, as it would in a
// top-level document.
//
// The engine ignores `autofocus` in a frame of another origin than the top document's, and
// refuses the frame's focus() until the user has pressed a key or a button in it. So the frame
// starts with the focus on its body, though its page chose an element: the last one its script
// asked to focus in vain (focus_requests.js reports each such call), or else its first
// `autofocus` element, as long as no element has had the focus. At the user's first key in the
// document, while the focus is on the body, that element takes the focus (the key is the
// user's, so the engine allows it; from then on it allows the page's own focus() calls too, and
// this script has done its job, as it has after a first press of a mouse button, which puts the
// focus where the user chose), and the key goes to it: the key's
// keydown was already on its way to the body, so it is stopped here, before any of the page's
// listeners, and sent again from the element, and when the page cancels that one, the key is
// cancelled. Its text, which the engine inserts after the keydown, goes to the element that has
// the focus by then. view_keys.js (same world, listening before this script) still has the key
// and acts on it only when the page left it alone, as for every key.
(() => {
  'use strict';
  if (window.top === window || window.parent !== window.top) return;
  const ancestors = location.ancestorOrigins;
  if (!ancestors || ancestors[0] !== '__MIRVOLT_APP_ORIGIN__') return;
  let requested = null;
  let autofocusSpent = false;
  let userActed = false;
  addEventListener('@kFocusRefusedEvent@', (event) => {
    requested = event.target;
  }, true);
  addEventListener('focusin', () => {
    autofocusSpent = true;
    requested = null;
  }, true);
  addEventListener('mousedown', (event) => {
    if (event.isTrusted) userActed = true;
  }, true);

  const onBody = () => {
    const active = document.activeElement;
    return !active || active === document.body || active === document.documentElement;
  };
  const chosen = () => {
    if (requested && requested.isConnected) return requested;
    return autofocusSpent ? null : document.querySelector('[autofocus]');
  };

  addEventListener('keydown', (event) => {
    if (!event.isTrusted || userActed) return;
    userActed = true;
    const target = onBody() ? chosen() : null;
    if (!target) return;
    target.focus();
    if (document.activeElement !== target) return;
    event.stopImmediatePropagation();
    const again = new KeyboardEvent('keydown', {
      bubbles: true,
      cancelable: true,
      composed: true,
      view: window,
      key: event.key,
      code: event.code,
      location: event.location,
      repeat: event.repeat,
      isComposing: event.isComposing,
      ctrlKey: event.ctrlKey,
      shiftKey: event.shiftKey,
      altKey: event.altKey,
      metaKey: event.metaKey,
      keyCode: event.keyCode,
      charCode: event.charCode,
      which: event.which,
    });
    if (!target.dispatchEvent(again)) event.preventDefault();
  }, true);
})();
