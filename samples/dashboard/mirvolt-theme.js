// mirvolt-theme.js: the theme protocol of Mirvolt's host page, for a dashboard to include.
// No dependency, no build step; see docs/dashboards.md.
//
//   <script src="/mirvolt-theme.js"></script>
//   <script>
//     const mirvolt = MirvoltTheme.connect({ theme: () => currentTheme });  // 'dark' or 'light'
//     // ... whenever the dashboard's own theme changes:
//     mirvolt.themeChanged();
//   </script>
//
// What it does:
// - answers the host page's {type: 'request-theme'} with {type: 'theme-change', theme}, and only
//   when the request comes from the host page's origin (mirvolt://localhost) and from the
//   window this document is framed in;
// - themeChanged() sends {type: 'theme-change', theme} to the host page unprompted
//   (MirvoltTheme.send('dark') does the same without connecting);
// - an 'onAnswer: (theme) => {}' option is told each time a request was answered;
// - every message goes to the parent window with the host page's origin as target origin, so
//   nothing is sent when the dashboard is opened in a browser or framed by another page;
// - every other message is left alone, for the dashboard's own listeners.
(function () {
  'use strict';

  var HOST_PAGE_ORIGIN = 'mirvolt://localhost';

  function themeName(value) {
    return value === 'dark' ? 'dark' : 'light';
  }

  // To the window this document is framed in, for the host page's origin only: nothing leaves
  // when the dashboard is a top-level page or framed by another site. Browsers other than
  // Mirvolt's engine may refuse a custom scheme as target origin (Chromium throws a
  // SyntaxError): outside Mirvolt there is no one to tell, so that is no error of the page's.
  function send(theme) {
    var name = themeName(theme);
    if (window.parent === window) return name;
    try {
      window.parent.postMessage({ type: 'theme-change', theme: name }, HOST_PAGE_ORIGIN);
    } catch (e) {
      // not inside Mirvolt
    }
    return name;
  }

  function connect(options) {
    var current = options && typeof options.theme === 'function' ? options.theme : null;
    if (!current) throw new TypeError('MirvoltTheme.connect needs { theme: () => "dark" | "light" }');
    var onAnswer = options && typeof options.onAnswer === 'function' ? options.onAnswer : null;
    function onMessage(event) {
      if (window.parent === window || event.origin !== HOST_PAGE_ORIGIN || event.source !== window.parent) return;
      var data = event.data;
      if (data === null || typeof data !== 'object' || data.type !== 'request-theme') return;
      var theme = send(current());
      if (onAnswer) onAnswer(theme);
    }

    window.addEventListener('message', onMessage);
    return {
      /** Tells the host page the dashboard's theme now; returns the theme sent. */
      themeChanged: function () {
        return send(current());
      },
      /** Stops answering. */
      disconnect: function () {
        window.removeEventListener('message', onMessage);
      },
    };
  }

  window.MirvoltTheme = Object.freeze({ connect: connect, send: send, HOST_PAGE_ORIGIN: HOST_PAGE_ORIGIN });
})();
