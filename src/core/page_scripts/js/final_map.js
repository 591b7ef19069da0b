// Run in the host page's storage world before the shell quits: asks the dashboard frame's
// storage script (local_storage.js) for its last map.
(() => {
  const frame = document.getElementById('@kFrameId@');
  const target = frame && frame.contentWindow;
  if (target) target.postMessage({ '@kShellMessageField@': '@kFinalMapRequest@' }, '__MIRVOLT_DASHBOARD_ORIGIN__');
})();
