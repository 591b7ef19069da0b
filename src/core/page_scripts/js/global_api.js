// The shell's global API: window.__MIRVOLT__, built on the bridge's internals. Injected right
// after bridge.js into the top-level document of the main window's web view only.
//
//   __MIRVOLT__.core.invoke(cmd, args)          the bridge's invoke
//   __MIRVOLT__.window.getCurrentWindow()       a handle for the window showing the page:
//       .label                                  its label ("main")
//       .setTheme(theme)                        "shell:window|set_theme" {label, value: theme}
//       .theme()                                "shell:window|theme" {label}
(() => {
  'use strict';
  const internals = window['@kInternalsGlobal@'];
  if (!internals) return;
  const invoke = internals.invoke;
  const label = internals.metadata.currentWindow.label;
  const freeze = Object.freeze;

  function windowHandle(windowLabel) {
    return freeze({
      label: windowLabel,
      setTheme: (theme) => invoke('@kSetThemeCommand@', { label: windowLabel, value: theme }),
      theme: () => invoke('@kThemeCommand@', { label: windowLabel }),
    });
  }

  Object.defineProperty(window, '__MIRVOLT__', {
    value: freeze({
      core: freeze({ invoke }),
      window: freeze({ getCurrentWindow: () => windowHandle(label) }),
    }),
    writable: false,
    enumerable: false,
    configurable: false,
  });
})();
