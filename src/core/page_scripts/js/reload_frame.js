// Run by the native side in the host page's view script world (view_keys.js): asks the dashboard
// frame's copy of view_keys.js to reload the frame at its current address, which the host page
// cannot read across origins.
(() => {
  const frame = document.getElementById('@kFrameId@');
  if (frame && frame.contentWindow) frame.contentWindow.postMessage({ '@kShellMessageField@': '@kReloadFrameRequest@' }, '*');
})();
