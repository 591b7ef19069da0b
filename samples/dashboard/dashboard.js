// The sample dashboard's page script.
//
// Theme: the page starts in the configured theme ('light', 'dark', or 'system': the
// prefers-color-scheme of the browser, followed as it changes); the toggle button switches it.
// It speaks the host page's theme protocol through mirvolt-theme.js, as a dashboard would: the
// toggle and system changes are sent with MirvoltTheme.send(), and the host page's request-theme is
// answered by the script (answer 'object', the default). For the tests it can also answer with
// JSON text ('string', its own code below) or not at all ('none').
//
// For mirvolt-check's tests: storage (writes localStorage at start; 'indexeddb': a sign-in token
// in IndexedDB), scriptError (an uncaught error after start), fragment 'replace' (puts a route of
// its own in place of the address's fragment after its load) or 'session' (takes the fragment for
// a session id, as a web terminal does, and fails on any it does not know), links (a link and a
// form to its own pages in a new window, and a download link, as a notebook server and a flow
// editor have them).
//
// Keys: see the keydown listener below. Mouse buttons: see the listeners after it.
//
// Reports and commands: every message the page receives, each load, and the outcome of each
// command are posted to /__control/report; commands arrive on the /__control/events stream.
(() => {
  'use strict';

  const config = { theme: 'light', answer: 'object', transparent: false, ...(window.DASHBOARD_CONFIG || {}) };
  const pageId = Math.random().toString(36).slice(2, 10);
  let seq = 0;
  const systemDark = window.matchMedia('(prefers-color-scheme: dark)');
  const followsSystem = config.theme === 'system';
  let theme = (followsSystem ? systemDark.matches : config.theme === 'dark') ? 'dark' : 'light';
  let answer = config.answer;

  // Reports go out one after the other so the server sees them in the order they happened.
  let queue = Promise.resolve();
  function report(kind, fields = {}) {
    const body = JSON.stringify({ kind, page: pageId, seq: seq++, ...fields });
    queue = queue
      .then(() => fetch('/__control/report', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body,
        keepalive: true,
      }))
      .catch(() => {});
  }
  // The sign-in page's own script (sign-in.js, run after this one) reports through the same queue.
  window.sampleDashboardReport = report;

  // Structured-clone data may hold values JSON cannot carry; report what it can.
  function portable(value) {
    if (value === undefined) return { dataType: 'undefined' };
    if (typeof value === 'string') return { dataType: 'string', data: value };
    try {
      return { dataType: value === null ? 'null' : typeof value, data: JSON.parse(JSON.stringify(value)) };
    } catch (e) {
      return { dataType: typeof value, data: String(value) };
    }
  }

  const root = document.documentElement;
  const toggle = document.getElementById('theme-toggle');

  function showTheme() {
    root.dataset.theme = theme;
    if (toggle) toggle.textContent = theme === 'dark' ? 'Light mode' : 'Dark mode';
  }

  function setTransparent(on) {
    root.classList.toggle('transparent', Boolean(on));
  }

  // The host page's protocol, answered by the drop-in script while the answer mode is 'object'.
  let mirvolt = null;
  function speakProtocol(on) {
    if (on && !mirvolt) {
      mirvolt = MirvoltTheme.connect({ theme: () => theme, onAnswer: (t) => report('answered', { theme: t, form: 'object' }) });
    } else if (!on && mirvolt) {
      mirvolt.disconnect();
      mirvolt = null;
    }
  }

  function postTheme(reason) {
    MirvoltTheme.send(theme);
    report('posted', { message: { type: 'theme-change', theme }, reason });
  }

  function setTheme(next, reason) {
    theme = next === 'dark' ? 'dark' : 'light';
    showTheme();
    report('theme', { theme, reason });
  }

  window.addEventListener('message', (event) => {
    report('message', { origin: event.origin, fromParent: event.source === parent, ...portable(event.data) });
    const data = event.data;
    if (data === null || typeof data !== 'object' || data.type !== 'request-theme') return;
    if (answer !== 'string') return;
    parent.postMessage(JSON.stringify({ type: 'theme-change', theme }), '*');
    report('answered', { theme, form: answer });
  });

  if (toggle) {
    toggle.addEventListener('click', () => {
      setTheme(theme === 'dark' ? 'light' : 'dark', 'toggle');
      postTheme('toggle');
    });
  }

  async function run(cmd) {
    switch (cmd.do) {
      case 'post':
        parent.postMessage(cmd.message, cmd.target || '*');
        return true;
      case 'post-string':
        parent.postMessage(String(cmd.text), cmd.target || '*');
        return true;
      case 'eval': {
        // The tests' own fixture: run their code in this frame and hand back the value.
        const value = await (0, eval)(String(cmd.code));
        return value;
      }
      case 'reload':
        location.reload();
        return true;
      case 'transparent':
        setTransparent(cmd.on !== false);
        return true;
      case 'set-theme':
        setTheme(cmd.theme, 'command');
        if (cmd.post) postTheme('command');
        return theme;
      case 'toggle':
        toggle.click();
        return theme;
      case 'answer':
        answer = cmd.mode;
        speakProtocol(answer === 'object');
        return answer;
      default:
        throw new Error(`unknown command ${cmd.do}`);
    }
  }

  function listen() {
    const events = new EventSource('/__control/events');
    events.addEventListener('open', () => report('control-open'));
    events.addEventListener('message', async (event) => {
      let cmd;
      try {
        cmd = JSON.parse(event.data);
      } catch {
        return;
      }
      // An eval answers with 'eval-result', every other command with 'command-result'.
      const kind = cmd.do === 'eval' ? 'eval-result' : 'command-result';
      try {
        const { data, dataType } = portable(await run(cmd));
        report(kind, { id: cmd.id, do: cmd.do, value: data, valueType: dataType });
      } catch (e) {
        const error = e && e.name ? `${e.name}: ${e.message}` : String(e);
        report(kind, { id: cmd.id, do: cmd.do, error });
      }
    });
  }

  // Keys: every key press is reported with whether the page cancelled it. With keys "cancel"
  // the page behaves as a web terminal does: Ctrl+W deletes a word, Ctrl+H is backspace, Ctrl+M
  // return, so every key with Ctrl or Alt and every function key is the page's. With keys "all"
  // it cancels every key and the context menu, as a page that tries to keep the window does.
  addEventListener('keydown', (event) => {
    const terminalKey = event.ctrlKey || event.altKey || /^F\d+$/.test(event.key);
    if ((config.keys === 'cancel' && terminalKey) || config.keys === 'all') event.preventDefault();
    report('key', { key: event.key, ctrl: event.ctrlKey, alt: event.altKey, cancelled: event.defaultPrevented });
  });

  addEventListener('contextmenu', (event) => {
    if (config.keys === 'all') event.preventDefault();
    report('contextmenu', { cancelled: event.defaultPrevented });
  });

  // Mouse buttons: every press, release and click the page sees, and every move with a button
  // held, with the element it was on (its id, or its tag name) and the button.
  for (const type of ['mousedown', 'mouseup', 'click', 'mousemove']) {
    addEventListener(type, (event) => {
      if (type === 'mousemove' && event.buttons === 0) return;
      const target = event.target instanceof Element ? event.target.closest('[id]') : null;
      report('mouse', { type, target: target ? target.id : String(event.target && event.target.nodeName), button: event.button });
    }, true);
  }

  const params = new URLSearchParams(location.search);
  setTransparent(config.transparent || params.get('transparent') === '1');
  showTheme();
  speakProtocol(answer === 'object');
  listen();

  if (followsSystem) {
    systemDark.addEventListener('change', () => {
      setTheme(systemDark.matches ? 'dark' : 'light', 'system');
      postTheme('system');
    });
  }
  if (config.storage === 'indexeddb') {
    const open = indexedDB.open('sample-dashboard', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('session');
    open.onsuccess = () => open.result.transaction('session', 'readwrite').objectStore('session').put('a sign-in token', 'token');
    open.onerror = () => report('storage-error', { error: String(open.error) });
  } else if (config.storage) {
    try {
      localStorage.setItem('sample-dashboard-layout', JSON.stringify({ cards: 4, savedAt: Date.now() }));
    } catch (e) {
      report('storage-error', { error: String(e) });
    }
  }
  if (config.links) {
    const open = document.createElement('a');
    open.href = '/?notebook=1';
    open.target = '_blank';
    open.textContent = 'Open notebook';
    const form = document.createElement('form');
    form.action = '/?terminal=new';
    form.target = 'terminal';
    const save = document.createElement('a');
    save.href = '/files/flows.json';
    save.download = 'flows.json';
    save.textContent = 'Export flows';
    document.body.append(open, form, save);
  }
  if (config.scriptError) {
    setTimeout(() => {
      throw new TypeError('sample dashboard: cannot read the layout');
    });
  }
  if (config.fragment === 'replace') {
    window.addEventListener('load', () => setTimeout(() => history.replaceState(null, '', '#/home'), 300));
  } else if (config.fragment === 'session') {
    const session = location.hash.slice(1);
    if (session) setTimeout(() => { throw new Error(`sample dashboard: no session ${session}`); });
  }

  // Size changes of the frame: the embedding window's size as this page sees it.
  window.addEventListener('resize', () => {
    report('resize', { width: window.innerWidth, height: window.innerHeight });
  });

  window.addEventListener('load', () => {
    report('load', {
      href: location.href,
      inFrame: window !== window.top,
      theme,
      transparent: root.classList.contains('transparent'),
      width: window.innerWidth,
      height: window.innerHeight,
      storageAtStart: window.DASHBOARD_STORAGE_AT_START ?? null,
    });
  });
})();
