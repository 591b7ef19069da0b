// The sample dashboard's sign-in page, in one of two forms a real dashboard's takes (the
// behaviour's signInPage): "autofocus", the form is in the page's markup with the user field
// marked autofocus; "after-fetch", the page asks the server for its form first, then puts it in
// and focuses the user field from its script, as a sign-in dialog built after a request does.
// Either way the page reports, once the field should have the keyboard, where its focus is, and
// reports each keydown the user field's own listener sees.
// The form posts to /__control/sign-in-form, which reports the user and password it got.
(() => {
  'use strict';

  const config = window.DASHBOARD_CONFIG || {};

  // The page script's reports (dashboard.js, run before this one): one at a time, so that the
  // server gets them in the order they happened.
  const report = window.sampleDashboardReport;

  // What the user field's own keydown listener sees, as a web terminal's input listens; like a
  // terminal's input it takes Ctrl+W (delete a word) for itself.
  const watchField = () => {
    document.getElementById('user').addEventListener('keydown', (event) => {
      if (event.ctrlKey && event.key === 'w') event.preventDefault();
      report('field-key', { key: event.key, keyCode: event.keyCode, cancelled: event.defaultPrevented });
    });
  };

  const ready = () => {
    const active = document.activeElement;
    report('sign-in-ready', { form: config.signInPage, active: active ? active.id || active.nodeName : null });
  };

  if (config.signInPage === 'after-fetch') {
    fetch('/__control/sign-in-form').then((r) => r.text()).then((markup) => {
      document.getElementById('sign-in').insertAdjacentHTML('beforeend', markup);
      watchField();
      document.getElementById('user').focus();
      ready();
    });
  } else {
    watchField();
    addEventListener('load', ready);
  }
})();
