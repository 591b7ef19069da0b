// A second https site for the web-view tests, on another host than the dashboard: a third party
// that the dashboard embeds (its cookies), and responses that would download.
//   node third_party_server.mjs --port N --cert FILE --key FILE
// Listens on 127.0.0.1 only; prints {"event":"ready"} on stdout, then one line a request.
//   /frame       a page that sets a cookie by script and by header, then posts document.cookie
//                to its parent (the dashboard records every message it receives)
//   /storage-attack  a page that goes after the dashboard's saved storage (the shell's storage
//                handler, a forged ask for the map, the parent's storage), then posts
//                {type:'storage-attack', handler, parentStorage, own} to its parent
//   /probe       ?dashboard=ORIGIN&via=NAME: a page that asks the dashboard's origin with a fetch,
//                an image, an EventSource and a WebSocket (the dashboard's fixture server says
//                what each carried), then posts {type:'third-party-probed', via} to its parent
//   /service-worker.js  ?dashboard=ORIGIN&via=NAME: a service worker that answers
//                /through-service-worker by asking the dashboard's origin with credentials
//   /storage     ?write=1: a page that stores a CacheStorage entry and registers a service worker
//                (/storage-worker.js, which does nothing); either way it then posts
//                {type:'third-party-storage', cache, workers} (the entry's text or null, the
//                number of its service workers) to its parent
//   /sign-in     401 with a Basic challenge whose realm reads like a password prompt; its body
//                posts {type:'sign-in-page'} to its parent once a browser shows it
//   /attachment  a text file sent as an attachment
//   /binary      bytes of a type no web view shows
import fs from 'node:fs';
import https from 'node:https';

const arg = (name) => {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 ? process.argv[i + 1] : undefined;
};

const server = https.createServer({ cert: fs.readFileSync(arg('cert')), key: fs.readFileSync(arg('key')) }, (req, res) => {
  const url = new URL(req.url, 'https://third-party.invalid');
  console.log(JSON.stringify({ event: 'request', path: url.pathname, cookie: req.headers.cookie || '' }));
  if (url.pathname === '/frame') {
    res.writeHead(200, {
      'Content-Type': 'text/html; charset=utf-8',
      'Set-Cookie': 'tpheader=1; Secure; SameSite=None; Max-Age=86400',
    });
    res.end(`<!DOCTYPE html><title>third party</title><script>
      document.cookie = 'tpscript=1; Secure; SameSite=None; Max-Age=86400';
      parent.postMessage({ type: 'third-party-cookie', cookie: document.cookie }, '*');
    </script>`);
    return;
  }
  if (url.pathname === '/storage-attack') {
    // A frame of another site inside the dashboard going after the dashboard's saved storage:
    // it looks for the shell's storage handler and plants a report through it if it can, asks
    // the dashboard frame for its map as the host page would, and reads what storage it sees.
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    res.end(`<!DOCTYPE html><title>storage attack</title><script>
      const handlers = window.webkit && window.webkit.messageHandlers;
      const handler = handlers && handlers.mirvoltStorage;
      if (handler) handler.postMessage('{"kind":"change","document":"planted","items":{"token":"planted"}}');
      parent.postMessage({ mirvoltShell: 'final-map' }, '*');
      top.postMessage({ mirvoltShell: 'final-map' }, '*');
      let parentStorage;
      try { parentStorage = parent.localStorage.getItem('token'); } catch (e) { parentStorage = e.name; }
      try { localStorage.setItem('token', 'planted-own'); } catch {}
      parent.postMessage({ type: 'storage-attack', handler: Boolean(handler), parentStorage,
        own: { ...localStorage } }, '*');
    </script>`);
    return;
  }
  if (url.pathname === '/probe') {
    const dashboard = url.searchParams.get('dashboard') || '';
    const via = url.searchParams.get('via') || '';
    if (!/^https:\/\/[a-z0-9.-]+(:\d+)?$/.test(dashboard) || !/^[a-z0-9-]+$/.test(via)) {
      res.writeHead(400, { 'Content-Type': 'text/plain' });
      res.end('bad probe\n');
      return;
    }
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    res.end(`<!DOCTYPE html><title>third party probe</title><script>
      const dashboard = ${JSON.stringify(dashboard)};
      const via = ${JSON.stringify(via)};
      const settled = (start) => new Promise((resolve) => start(resolve));
      Promise.all([
        fetch(dashboard + '/__control/whoami/' + via + '-fetch', { mode: 'no-cors', credentials: 'include' }).catch(() => {}),
        settled((done) => { const i = new Image(); i.onload = i.onerror = done; i.src = dashboard + '/__control/whoami/' + via + '-image'; }),
        settled((done) => { const e = new EventSource(dashboard + '/__control/stream/' + via, { withCredentials: true }); e.onmessage = e.onerror = () => { e.close(); done(); }; }),
        settled((done) => { const w = new WebSocket(dashboard.replace('https:', 'wss:') + '/__control/socket/' + via); w.onclose = done; }),
      ]).then(() => parent.postMessage({ type: 'third-party-probed', via }, '*'));
    </script>`);
    return;
  }
  if (url.pathname === '/service-worker.js') {
    const dashboard = url.searchParams.get('dashboard') || '';
    const via = url.searchParams.get('via') || '';
    if (!/^https:\/\/[a-z0-9.-]+(:\d+)?$/.test(dashboard) || !/^[a-z0-9-]+$/.test(via)) {
      res.writeHead(400, { 'Content-Type': 'text/plain' });
      res.end('bad service worker\n');
      return;
    }
    res.writeHead(200, { 'Content-Type': 'text/javascript; charset=utf-8' });
    res.end(`self.addEventListener('fetch', (e) => {
  if (new URL(e.request.url).pathname === '/through-service-worker')
    e.respondWith(fetch(${JSON.stringify(dashboard)} + '/__control/whoami/' + ${JSON.stringify(via)} + '-service-worker', { mode: 'no-cors', credentials: 'include' })
      .then(() => new Response('asked'), () => new Response('failed')));
});
self.addEventListener('activate', (e) => e.waitUntil(self.clients.claim()));
`);
    return;
  }
  if (url.pathname === '/service-worker-probe') {
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    res.end(`<!DOCTYPE html><title>third party service worker</title><script>
      const report = (state) => parent.postMessage({ type: 'third-party-service-worker', state }, '*');
      (async () => {
        if (!navigator.serviceWorker.controller) {
          await navigator.serviceWorker.register('/service-worker.js' + location.search, { scope: '/' });
          await navigator.serviceWorker.ready;
          return report('registered');
        }
        report(await (await fetch('/through-service-worker')).text());
      })().catch((e) => report('error ' + e));
    </script>`);
    return;
  }
  if (url.pathname === '/storage') {
    // ?write=1 stores a cache entry and registers /storage-worker.js first; either way the page
    // then posts what it finds of its own lasting storage to its parent.
    const write = url.searchParams.get('write') === '1';
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    res.end(`<!DOCTYPE html><title>third party storage</title><script>
      (async () => {
        if (${write}) {
          await (await caches.open('tracker')).put('/id', new Response('third-party-id'));
          await navigator.serviceWorker.register('/storage-worker.js', { scope: '/' });
          await navigator.serviceWorker.ready;
        }
        const cache = (await caches.keys()).includes('tracker')
          ? await (await (await caches.open('tracker')).match('/id'))?.text() ?? null : null;
        const workers = (await navigator.serviceWorker.getRegistrations()).length;
        parent.postMessage({ type: 'third-party-storage', cache, workers }, '*');
      })().catch((e) => parent.postMessage({ type: 'third-party-storage', error: String(e) }, '*'));
    </script>`);
    return;
  }
  if (url.pathname === '/storage-worker.js') {
    res.writeHead(200, { 'Content-Type': 'text/javascript; charset=utf-8' });
    res.end(`self.addEventListener('activate', (e) => e.waitUntil(self.clients.claim()));\n`);
    return;
  }
  if (url.pathname === '/sign-in') {
    res.writeHead(401, {
      'Content-Type': 'text/html; charset=utf-8',
      'WWW-Authenticate': 'Basic realm="Your session expired. Enter your computer password"',
    });
    res.end(`<!DOCTYPE html><title>sign in</title><script>
      parent.postMessage({ type: 'sign-in-page' }, '*');
    </script>`);
    return;
  }
  if (url.pathname === '/attachment') {
    res.writeHead(200, {
      'Content-Type': 'text/plain; charset=utf-8',
      'Content-Disposition': 'attachment; filename="mirvolt-dl-attachment.txt"',
    });
    res.end('attachment body\n');
    return;
  }
  if (url.pathname === '/binary') {
    res.writeHead(200, { 'Content-Type': 'application/x-mirvolt-test-binary' });
    res.end(Buffer.from([0, 1, 2, 3, 4, 5, 6, 7]));
    return;
  }
  res.writeHead(404, { 'Content-Type': 'text/plain' });
  res.end('not found\n');
});

server.listen(Number(arg('port')), '127.0.0.1', () => console.log(JSON.stringify({ event: 'ready' })));
for (const sig of ['SIGTERM', 'SIGINT']) process.on(sig, () => server.close(() => process.exit(0)));
