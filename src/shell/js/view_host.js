// The shell's own script in the host page, in a script world of its own (the page's scripts
// never see it). It keeps the keyboard in the dashboard frame: after every load of the frame,
// and when the window comes back to a page whose focus sits on no element, the frame's window
// takes the focus, so the dashboard's document has it (document.hasFocus()) and keys reach it
// without a click. Only while the host page itself has the focus, that is while the window is
// active: an inactive window takes nothing.
(() => {
  'use strict';
  const frame = () => document.getElementById('mirvolt-frame');
  const focusFrame = () => {
    const f = frame();
    if (f && f.contentWindow && document.hasFocus()) f.contentWindow.focus();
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
