// The shell's own script in the host page, in a script world of its own (the page's scripts
// never see it). It keeps the keyboard in the dashboard frame: after every load of the frame,
// and when the window comes back to a page whose focus sits on no element, the frame element
// takes the focus, which hands it to the frame's document (document.hasFocus() there), so keys
// reach the dashboard without a click. Only while the host page has the focus, that is while
// the window is active: an inactive window takes nothing.
(() => {
  'use strict';
  // Injected into every top-level document (the engine's allow list does not match the
  // app-local scheme); it acts in the host page only.
  if (location.origin !== '__MIRVOLT_APP_ORIGIN__') return;
  const frame = () => document.getElementById('@kFrameId@');
  const focusFrame = () => {
    const f = frame();
    if (f && document.hasFocus()) f.focus();
  };
  // A frame's load event does not reach the window; the document sees it in its capture phase.
  document.addEventListener('load', (event) => {
    if (event.target === frame()) focusFrame();
  }, true);
  window.addEventListener('focus', () => {
    const active = document.activeElement;
    if (!active || active === document.body || active === document.documentElement) focusFrame();
  });
})();
