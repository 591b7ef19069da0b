#!/usr/bin/env node
// Sample dashboard for Mirvolt: a small https site that Mirvolt's window frames.
//
// Standalone (what `scripts/run` and the README use):
//   node samples/dashboard/server.mjs --host localhost --port 8443 [--cert-dir DIR]
// prints the origin and the path of a CA bundle (the system bundle plus the throw-away CA that
// signed this server's certificate) and serves until SIGTERM or SIGINT.
//
// Test mode (`--ipc`, used by tests/e2e/harness.mjs): stdout carries one JSON object per line
// ({"event":"ready",...} once, then {"event":"report","at":ms,"report":{...}} for every report of
// a dashboard page) and stdin takes one JSON object per line ({"command":{...}} is passed to the
// live pages, {"configure":{...}} changes how pages loaded from now on behave, {"listen":false}
// stops taking connections and {"listen":true} takes them again, each answered by
// {"event":"listening","on":...}). Commands reach
// the pages only from stdin, that is from the process that started the server; the network side
// serves the page, the command stream to it and takes its reports, nothing else.
//
// Page behaviour options (flags or "configure"): theme light|dark|system (the page's initial
// theme; system follows prefers-color-scheme),
// answer object|string|none (how it answers the host page's {type:'request-theme'}),
// transparent (transparent page background), keys pass|cancel|all (cancel: the page takes every
// key with Ctrl or Alt and every function key for itself, as a web terminal does; all: it cancels
// every key and the context menu, as a page that tries to keep the window does), signIn
// "USER:PASSWORD" (the page document asks for HTTP Basic authentication with these credentials;
// null takes it back), signInPage autofocus|after-fetch (the page document is a sign-in page
// whose user field is focused as the page loads: by its autofocus attribute, or by its script
// once its form has come from the server; the form posts to /__control/sign-in-form, reported as
// {kind:'signed-in', user, password}; null takes it back). Faults, for the tests of a dashboard that fails: delay MS (the page
// document is answered MS milliseconds late), drop (the page document is cut off halfway and the
// connection closed), reset (the connection of the page document is closed before any answer),
// status N (the page document is answered with HTTP status N, as an error page whose heading is
// at its top), selfFetch (the page document's head asks the page's own address with a POST,
// answered 405, and the rest of the document comes only once that answer has gone out).
// In test mode the server also reports each request ({"event":"request","method","path","cookie"})
// and each failed TLS handshake ({"event":"tls-error"}).
// Framing (configure only): frameOptions VALUE (an X-Frame-Options header on the page document),
// frameAncestors SOURCES (a Content-Security-Policy "frame-ancestors SOURCES" header on it).
// For mirvolt-check (configure only): cookie session|lasting|insecure (a Set-Cookie header on the
// page document: without expiry, with Max-Age, without Secure), storage (the page writes
// localStorage; 'indexeddb': a sign-in token in IndexedDB), scriptError (the page throws an uncaught error),
// fragment replace|session (the page replaces its address's fragment, or fails on it), links (the
// page has a link and a form that open its own pages in a new window, and a download link).
// GET /files/NAME answers a small CSV file as an attachment named NAME, as an export link does
// (with percent escapes in NAME, the header names no file: the address names it; with ?as=TEXT,
// the header suggests TEXT as the name instead; with ?held, a larger file of which only half
// comes until the test process sends {"release":true}).
// A sign-in, for the tests of which requests carry the dashboard's cookies: GET /__control/sign-in
// sets an HttpOnly SameSite=Strict session cookie by header (and a SameSite=Lax token, as
// frameworks set for their CSRF defence); GET /__control/whoami/VIA, an EventSource on
// /__control/stream/VIA and a WebSocket on /__control/socket/VIA each answer
// {"authorised":true|false} from the cookies the request carried (VIA names the caller in the
// request report; the socket's handshake is reported with "upgrade":"websocket").
// /__control/service-worker.js, registered for the scope "/", answers
// /__control/through-service-worker by asking /__control/whoami/dashboard-service-worker.
//
// The server listens on 127.0.0.1 only, whatever host name it serves under.

import { execFileSync } from 'node:child_process';
import { createHash, randomUUID } from 'node:crypto';
import fs from 'node:fs';
import https from 'node:https';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const SYSTEM_BUNDLE = '/etc/ssl/certs/ca-certificates.crt';
const MAX_REPORT_BYTES = 1 << 20;

/** Serialised https origin: the port only when it is not 443. */
export function originOf(host, port) {
  return port === 443 ? `https://${host}` : `https://${host}:${port}`;
}

function openssl(args, cwd) {
  execFileSync('openssl', args, { cwd, stdio: ['ignore', 'ignore', 'pipe'] });
}

/**
 * Makes a throw-away CA and a leaf certificate for `host` (plus localhost and 127.0.0.1) in
 * `dir`, and the CA bundle (system bundle followed by the CA). An existing set made for the same
 * host is kept, so a standalone server restarted with the same --cert-dir stays trusted.
 * Returns the file paths.
 */
export function makeCertificates(dir, host) {
  fs.mkdirSync(dir, { recursive: true, mode: 0o700 });
  const files = {
    caCert: path.join(dir, 'ca.crt'),
    caKey: path.join(dir, 'ca.key'),
    cert: path.join(dir, 'server.crt'),
    key: path.join(dir, 'server.key'),
    caBundle: path.join(dir, 'ca-bundle.crt'),
  };
  const marker = path.join(dir, 'host');
  const complete = Object.values(files).every((f) => fs.existsSync(f));
  if (complete && fs.existsSync(marker) && fs.readFileSync(marker, 'utf8') === host) return files;

  // P-256 keys: quick to make on every run, accepted by GnuTLS and every browser.
  const ec = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes'];
  openssl(['req', '-x509', ...ec, '-keyout', files.caKey, '-out', files.caCert, '-days', '7',
    '-subj', `/CN=Mirvolt sample dashboard test CA ${randomUUID().slice(0, 8)}`,
    '-addext', 'basicConstraints=critical,CA:TRUE',
    '-addext', 'keyUsage=critical,keyCertSign,cRLSign'], dir);
  const csr = path.join(dir, 'server.csr');
  const ext = path.join(dir, 'server.ext');
  const names = [...new Set([host, 'localhost'])].map((n) => `DNS:${n}`);
  fs.writeFileSync(ext, [
    `subjectAltName=${[...names, 'IP:127.0.0.1'].join(',')}`,
    'basicConstraints=critical,CA:FALSE',
    'keyUsage=critical,digitalSignature',
    'extendedKeyUsage=serverAuth',
    '',
  ].join('\n'));
  openssl(['req', ...ec, '-keyout', files.key, '-out', csr, '-subj', `/CN=${host}`], dir);
  openssl(['x509', '-req', '-in', csr, '-CA', files.caCert, '-CAkey', files.caKey,
    '-CAcreateserial', '-out', files.cert, '-days', '7', '-extfile', ext], dir);
  // macOS keeps no such bundle file (its trust is in the keychains): there the bundle is the CA
  // alone, and scripts/macos-smoke trusts the CA in the System keychain instead.
  const system = fs.existsSync(SYSTEM_BUNDLE) ? `${fs.readFileSync(SYSTEM_BUNDLE, 'utf8').trimEnd()}\n` : '';
  fs.writeFileSync(files.caBundle, `${system}${fs.readFileSync(files.caCert, 'utf8')}`);
  fs.writeFileSync(marker, host);
  return files;
}

const STATIC = {
  '/': ['index.html', 'text/html; charset=utf-8'],
  '/index.html': ['index.html', 'text/html; charset=utf-8'],
  // The same page below a path, as a dashboard that does not live at its origin's root
  // (a build with MIRVOLT_DASHBOARD_PATH=/console/).
  '/console/': ['index.html', 'text/html; charset=utf-8'],
  '/dashboard.js': ['dashboard.js', 'text/javascript; charset=utf-8'],
  '/dashboard.css': ['dashboard.css', 'text/css; charset=utf-8'],
  '/mirvolt-theme.js': ['mirvolt-theme.js', 'text/javascript; charset=utf-8'],
  '/sign-in.js': ['sign-in.js', 'text/javascript; charset=utf-8'],
};

// The sign-in page's form; the user field is marked autofocus when the markup carries it.
const signInForm = (autofocus) => `<form id="sign-in-form" method="post" action="/__control/sign-in-form">
        <label>User <input id="user" name="user" autocomplete="username"${autofocus ? ' autofocus' : ''} /></label>
        <label>Password <input id="password" name="password" type="password" autocomplete="current-password" /></label>
        <button type="submit">Sign in</button>
      </form>`;

/** The page document: the dashboard, or its sign-in page with the form in it or not yet. */
function pageBody(file, signInPage) {
  if (!signInPage || file !== 'index.html') return fs.readFileSync(path.join(here, file));
  const page = fs.readFileSync(path.join(here, 'sign-in.html'), 'utf8');
  return Buffer.from(page.replace('<!--sign-in form-->', signInPage === 'autofocus' ? signInForm(true) : ''));
}

const DEFAULT_BEHAVIOUR = { theme: 'light', answer: 'object', transparent: false, keys: 'pass', delay: 0, drop: false, reset: false, signIn: null, signInPage: null, frameOptions: '', frameAncestors: '', status: 200, cookie: '', storage: false, scriptError: false, fragment: '', links: false, selfFetch: false };

// The sign-in cookie the page document sets, by the behaviour's cookie option.
const COOKIES = {
  '': null,
  session: 'sample_session=s3ss10n; Path=/; Secure; HttpOnly; SameSite=None',
  lasting: 'sample_session=s3ss10n; Path=/; Max-Age=2592000; Secure; HttpOnly; SameSite=None',
  insecure: 'sample_prefs=compact; Path=/; Max-Age=2592000',
};

const SIGN_IN_COOKIES = [
  'dash_session=s1gned; Path=/; Secure; HttpOnly; SameSite=Strict; Max-Age=86400',
  'dash_csrf=t0ken; Path=/; Secure; SameSite=Lax; Max-Age=86400',
];
const isSignedIn = (cookie) => (cookie || '').split(/;\s*/).includes('dash_session=s1gned');
const CALLER = '[a-z0-9-]+';

/** The server side of a WebSocket: the opening handshake, one text message, then the close. */
function answerWebSocket(req, socket, text) {
  const key = req.headers['sec-websocket-key'];
  if (!key || req.headers.upgrade?.toLowerCase() !== 'websocket') {
    socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n');
    return;
  }
  const accept = createHash('sha1').update(`${key}258EAFA5-E914-47DA-95CA-C5AB0DC85B11`).digest('base64');
  socket.write(`HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: ${accept}\r\n\r\n`);
  const payload = Buffer.from(text);  // short: a one-byte length
  socket.write(Buffer.concat([Buffer.from([0x81, payload.length]), payload]));
  // Closes once the client has answered the close frame (or goes away).
  socket.on('data', () => socket.end());
  socket.on('error', () => {});
  socket.write(Buffer.from([0x88, 0x02, 0x03, 0xe8]));
}

/** Keeps only known behaviour keys with valid values. */
function checkBehaviour(input) {
  const out = {};
  if (input.theme !== undefined) {
    if (!['light', 'dark', 'system'].includes(input.theme)) throw new Error(`bad theme ${input.theme}`);
    out.theme = input.theme;
  }
  if (input.answer !== undefined) {
    if (!['object', 'string', 'none'].includes(input.answer)) throw new Error(`bad answer ${input.answer}`);
    out.answer = input.answer;
  }
  if (input.transparent !== undefined) out.transparent = Boolean(input.transparent);
  if (input.keys !== undefined) {
    if (!['pass', 'cancel', 'all'].includes(input.keys)) throw new Error(`bad keys ${input.keys}`);
    out.keys = input.keys;
  }
  if (input.delay !== undefined) {
    const delay = Number(input.delay);
    if (!Number.isInteger(delay) || delay < 0 || delay > 600000) throw new Error(`bad delay ${input.delay}`);
    out.delay = delay;
  }
  if (input.drop !== undefined) out.drop = Boolean(input.drop);
  if (input.status !== undefined) {
    const status = Number(input.status);
    if (!Number.isInteger(status) || status < 200 || status > 599) throw new Error(`bad status ${input.status}`);
    out.status = status;
  }
  if (input.reset !== undefined) out.reset = Boolean(input.reset);
  if (input.cookie !== undefined) {
    if (!Object.hasOwn(COOKIES, input.cookie)) throw new Error(`bad cookie ${input.cookie}`);
    out.cookie = input.cookie;
  }
  if (input.storage !== undefined) out.storage = input.storage === 'indexeddb' ? 'indexeddb' : Boolean(input.storage);
  if (input.scriptError !== undefined) out.scriptError = Boolean(input.scriptError);
  if (input.fragment !== undefined) {
    if (!['', 'replace', 'session'].includes(input.fragment)) throw new Error(`bad fragment ${input.fragment}`);
    out.fragment = input.fragment;
  }
  if (input.links !== undefined) out.links = Boolean(input.links);
  if (input.selfFetch !== undefined) out.selfFetch = Boolean(input.selfFetch);
  for (const key of ['frameOptions', 'frameAncestors']) {
    if (input[key] === undefined) continue;
    if (typeof input[key] !== 'string' || /[\r\n]/.test(input[key])) throw new Error(`bad ${key} ${input[key]}`);
    out[key] = input[key];
  }
  if (input.signInPage !== undefined) {
    if (![null, 'autofocus', 'after-fetch'].includes(input.signInPage)) throw new Error(`bad signInPage ${input.signInPage}`);
    out.signInPage = input.signInPage;
  }
  if (input.signIn !== undefined) {
    if (input.signIn !== null && !/^[^:\s]+:\S+$/.test(String(input.signIn))) throw new Error(`bad signIn ${input.signIn}`);
    out.signIn = input.signIn === null ? null : String(input.signIn);
  }
  return out;
}

/**
 * Starts the dashboard server. `onReport(report)` gets every report a page posts.
 * Returns {origin, caBundle, server, command(obj), configure(obj), close()}.
 */
export async function startServer({ host, port, certDir, behaviour = {}, onReport = () => {}, onRequest = () => {}, onTlsError = () => {} }) {
  const certs = makeCertificates(certDir, host);
  let current = { ...DEFAULT_BEHAVIOUR, ...checkBehaviour(behaviour) };
  const clients = new Set();
  const heldFiles = [];
  // The rest of a page document held until its own request of its address has been answered.
  let heldPageRest = null;
  // Commands sent while no page listens wait for the next page that connects.
  const pending = [];

  const send = (res, obj) => res.write(`data: ${JSON.stringify(obj)}\n\n`);

  const handler = (req, res) => {
    const url = new URL(req.url, 'https://dashboard.invalid');
    const headers = { 'Cache-Control': 'no-store' };
    onRequest({ method: req.method, path: url.pathname, cookie: req.headers.cookie || '' });
    if (req.method === 'GET' && STATIC[url.pathname]) {
      const [file, type] = STATIC[url.pathname];
      const body = pageBody(file, current.signInPage);
      const { delay, drop, signIn } = current;
      const isPage = type.startsWith('text/html');
      if (isPage && current.reset) {
        req.socket.destroy();
        return;
      }
      const pageHeaders = {};
      if (isPage && current.frameOptions) pageHeaders['X-Frame-Options'] = current.frameOptions;
      if (isPage && current.frameAncestors) pageHeaders['Content-Security-Policy'] = `frame-ancestors ${current.frameAncestors}`;
      if (isPage && COOKIES[current.cookie]) pageHeaders['Set-Cookie'] = COOKIES[current.cookie];
      if (isPage && signIn && req.headers.authorization !== `Basic ${Buffer.from(signIn).toString('base64')}`) {
        res.writeHead(401, { ...headers, 'Content-Type': 'text/plain', 'WWW-Authenticate': 'Basic realm="Mirvolt sample dashboard"' });
        res.end('sign in first\n');
        return;
      }
      const answer = () => {
        res.writeHead(isPage ? current.status : 200, { ...headers, ...pageHeaders, 'Content-Type': type });
        if (isPage && current.selfFetch) {
          const at = body.indexOf('<head>') + '<head>'.length;
          // Padded, as the engine waits for the first kilobytes before it starts parsing.
          const ask = `<script>fetch("/", { method: "POST" });</script><!--${' '.repeat(8192)}-->`;
          res.write(Buffer.concat([body.subarray(0, at), Buffer.from(ask)]));
          heldPageRest = () => res.end(body.subarray(at));
          return;
        }
        if (isPage && drop) {
          // Half the document, then the connection goes: the response never completes.
          res.write(body.subarray(0, body.length >> 1), () => req.socket.destroy());
          return;
        }
        res.end(body);
      };
      if (isPage && delay > 0) setTimeout(answer, delay);
      else answer();
      return;
    }
    const file = url.pathname.match(/^\/files\/((?:[A-Za-z0-9._-]|%[0-9A-Fa-f]{2})+)$/);
    if (req.method === 'GET' && file) {
      // ?as=NAME: the name the header suggests instead, any text at all (a name that tries to
      // leave the folder it is saved in), percent-encoded as RFC 6266 allows.
      const as = url.searchParams.get('as');
      if (url.searchParams.has('held')) {
        // Half of a larger file, the rest once the test process releases it ({"release":true}),
        // so that a download is seen under way.
        const body = 'when,value\n'.padEnd(400000, '1,2\n');
        res.writeHead(200, { ...headers, 'Content-Type': 'text/csv', 'Content-Length': body.length,
          'Content-Disposition': `attachment; filename="${file[1]}"` });
        res.write(body.slice(0, body.length / 2));
        heldFiles.push(() => res.end(body.slice(body.length / 2)));
        return;
      }
      // A name with escapes is named by the address alone, as some export links do.
      const named = file[1].includes('%') ? 'attachment' : `attachment; filename="${file[1]}"`;
      const disposition = as === null ? named : `attachment; filename*=UTF-8''${encodeURIComponent(as)}`;
      res.writeHead(200, { ...headers, 'Content-Type': 'text/csv', 'Content-Disposition': disposition });
      res.end('when,value\n1,2\n');
      return;
    }
    if (req.method === 'GET' && url.pathname === '/__control/sign-in-form') {
      res.writeHead(200, { ...headers, 'Content-Type': 'text/html; charset=utf-8' });
      res.end(signInForm(false));
      return;
    }
    if (req.method === 'POST' && url.pathname === '/__control/sign-in-form') {
      const chunks = [];
      req.on('data', (c) => chunks.push(c));
      req.on('end', () => {
        const form = new URLSearchParams(Buffer.concat(chunks).toString('utf8').slice(0, 4096));
        onReport({ kind: 'signed-in', user: form.get('user'), password: form.get('password') });
        // Back to the page, as a sign-in does once it has set its session.
        res.writeHead(303, { ...headers, Location: '/' });
        res.end();
      });
      return;
    }
    if (req.method === 'GET' && url.pathname === '/__control/cookie') {
      // A cookie set by a response header, for the tests of which site keeps cookies.
      res.writeHead(200, { ...headers, 'Content-Type': 'text/html; charset=utf-8', 'Set-Cookie': 'dashheader=h1; Secure; SameSite=None; Max-Age=86400' });
      res.end('cookie set\n');
      return;
    }
    if (req.method === 'GET' && url.pathname === '/__control/sign-in') {
      res.writeHead(200, { ...headers, 'Content-Type': 'application/json', 'Set-Cookie': SIGN_IN_COOKIES });
      res.end('{"signedIn":true}');
      return;
    }
    if (req.method === 'GET' && new RegExp(`^/__control/whoami/${CALLER}$`).test(url.pathname)) {
      res.writeHead(200, { ...headers, 'Content-Type': 'application/json' });
      res.end(JSON.stringify({ authorised: isSignedIn(req.headers.cookie) }));
      return;
    }
    if (req.method === 'GET' && new RegExp(`^/__control/stream/${CALLER}$`).test(url.pathname)) {
      res.writeHead(200, { ...headers, 'Content-Type': 'text/event-stream', Connection: 'keep-alive' });
      res.write(`data: ${JSON.stringify({ authorised: isSignedIn(req.headers.cookie) })}\n\n`);
      return;
    }
    if (req.method === 'GET' && url.pathname === '/__control/service-worker.js') {
      // Answers /__control/through-service-worker with /__control/whoami/dashboard-service-worker.
      res.writeHead(200, { ...headers, 'Content-Type': 'text/javascript; charset=utf-8', 'Service-Worker-Allowed': '/' });
      res.end(`self.addEventListener('fetch', (e) => {
  if (new URL(e.request.url).pathname === '/__control/through-service-worker')
    e.respondWith(fetch('/__control/whoami/dashboard-service-worker'));
});
self.addEventListener('activate', (e) => e.waitUntil(self.clients.claim()));
`);
      return;
    }
    if (req.method === 'GET' && url.pathname === '/__control/config.js') {
      // A classic script in the page's head: the behaviour is known before any message arrives.
      res.writeHead(200, { ...headers, 'Content-Type': 'text/javascript; charset=utf-8' });
      // The page's local storage as its first script finds it, for the tests of what lasts.
      res.end(`window.DASHBOARD_CONFIG = Object.freeze(${JSON.stringify(current)});\n`
        + 'try { window.DASHBOARD_STORAGE_AT_START = { ...localStorage }; } catch { window.DASHBOARD_STORAGE_AT_START = null; }\n');
      return;
    }
    if (req.method === 'GET' && url.pathname === '/__control/events') {
      res.writeHead(200, { ...headers, 'Content-Type': 'text/event-stream', Connection: 'keep-alive' });
      res.write(': connected\n\n');
      clients.add(res);
      req.on('close', () => clients.delete(res));
      while (pending.length) send(res, pending.shift());
      return;
    }
    if (req.method === 'POST' && url.pathname === '/__control/report') {
      const chunks = [];
      let size = 0;
      req.on('data', (c) => {
        size += c.length;
        if (size > MAX_REPORT_BYTES) req.destroy();
        else chunks.push(c);
      });
      req.on('end', () => {
        let report;
        try {
          report = JSON.parse(Buffer.concat(chunks).toString('utf8'));
        } catch {
          res.writeHead(400).end();
          return;
        }
        if (report === null || typeof report !== 'object' || Array.isArray(report)) {
          res.writeHead(400).end();
          return;
        }
        onReport(report);
        res.writeHead(204, headers).end();
      });
      return;
    }
    if (req.method === 'POST' && url.pathname === '/' && heldPageRest) {
      const rest = heldPageRest;
      heldPageRest = null;
      res.writeHead(405, { ...headers, 'Content-Type': 'text/plain', Allow: 'GET' });
      res.end('method not allowed\n', rest);
      return;
    }
    res.writeHead(404, { ...headers, 'Content-Type': 'text/plain' });
    res.end('not found\n');
  };

  const server = https.createServer({ key: fs.readFileSync(certs.key), cert: fs.readFileSync(certs.cert) }, handler);
  server.on('tlsClientError', (e) => onTlsError(String(e.message ?? e)));
  server.on('upgrade', (req, socket) => {
    const url = new URL(req.url, 'https://dashboard.invalid');
    onRequest({ method: req.method, path: url.pathname, cookie: req.headers.cookie || '', upgrade: String(req.headers.upgrade || '') });
    if (!new RegExp(`^/__control/socket/${CALLER}$`).test(url.pathname)) {
      socket.end('HTTP/1.1 404 Not Found\r\nConnection: close\r\n\r\n');
      return;
    }
    answerWebSocket(req, socket, JSON.stringify({ authorised: isSignedIn(req.headers.cookie) }));
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', resolve);
  });

  return {
    origin: originOf(host, port),
    caBundle: certs.caBundle,
    caCert: certs.caCert,
    server,
    command(obj) {
      if (clients.size === 0) pending.push(obj);
      for (const res of clients) send(res, obj);
    },
    configure(obj) {
      current = { ...current, ...checkBehaviour(obj) };
      return current;
    },
    /** Ends the held files' answers (GET /files/NAME?held). */
    release() {
      const held = heldFiles.splice(0);
      for (const end of held) end();
      return held.length;
    },
    /** Stops taking connections (the port refuses them), or takes them again. */
    async listen(on) {
      if (on === server.listening) return;
      if (!on) {
        server.closeAllConnections();
        await new Promise((resolve) => server.close(() => resolve()));
      } else {
        await new Promise((resolve, reject) => {
          server.once('error', reject);
          server.listen(port, '127.0.0.1', resolve);
        });
      }
    },
    close() {
      for (const res of clients) res.end();
      return new Promise((resolve) => {
        server.close(() => resolve());
        server.closeAllConnections();
      });
    },
  };
}

function parseArgs(argv) {
  const opts = { host: 'localhost', port: 8443, certDir: null, ipc: false, behaviour: {} };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) throw new Error(`${a} needs a value`);
      return argv[++i];
    };
    if (a === '--host') opts.host = value();
    else if (a === '--port') opts.port = Number(value());
    else if (a === '--cert-dir') opts.certDir = value();
    else if (a === '--ipc') opts.ipc = true;
    else if (a === '--theme') opts.behaviour.theme = value();
    else if (a === '--answer') opts.behaviour.answer = value();
    else if (a === '--transparent') opts.behaviour.transparent = true;
    else if (a === '--keys') opts.behaviour.keys = value();
    else throw new Error(`unknown argument ${a}`);
  }
  if (!/^[A-Za-z0-9.-]+$/.test(opts.host)) throw new Error(`bad host name ${opts.host}`);
  if (!Number.isInteger(opts.port) || opts.port < 1 || opts.port > 65535) throw new Error('bad port');
  return opts;
}

async function main() {
  const opts = parseArgs(process.argv.slice(2));
  let tempDir = null;
  if (!opts.certDir) {
    tempDir = fs.mkdtempSync(path.join(os.tmpdir(), 'mirvolt-dashboard-'));
    opts.certDir = tempDir;
  }
  const out = (obj) => process.stdout.write(`${JSON.stringify(obj)}\n`);
  const dash = await startServer({
    host: opts.host,
    port: opts.port,
    certDir: opts.certDir,
    behaviour: opts.behaviour,
    // `at`: arrival time in milliseconds on CLOCK_MONOTONIC (node's hrtime), a clock every
    // process on the machine shares, so a starter can set it against its own timestamps.
    onReport: (report) => {
      if (opts.ipc) out({ event: 'report', at: Number(process.hrtime.bigint()) / 1e6, report });
    },
    onRequest: (request) => {
      if (opts.ipc) out({ event: 'request', ...request });
    },
    onTlsError: (message) => {
      if (opts.ipc) out({ event: 'tls-error', message });
    },
  });

  let stopping = false;
  const stop = async () => {
    if (stopping) return;
    stopping = true;
    await dash.close();
    if (tempDir) fs.rmSync(tempDir, { recursive: true, force: true });
    process.exit(0);
  };
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);

  if (opts.ipc) {
    const rl = readline.createInterface({ input: process.stdin });
    rl.on('line', (line) => {
      if (!line.trim()) return;
      try {
        const msg = JSON.parse(line);
        if (msg.command) dash.command(msg.command);
        if (msg.configure) out({ event: 'configured', behaviour: dash.configure(msg.configure) });
        if (msg.release) out({ event: 'released', count: dash.release() });
        if (msg.listen !== undefined) {
          dash.listen(Boolean(msg.listen)).then(
            () => out({ event: 'listening', on: Boolean(msg.listen) }),
            (e) => out({ event: 'error', message: String(e.message ?? e) }));
        }
      } catch (e) {
        out({ event: 'error', message: String(e.message ?? e) });
      }
    });
    // The starter went away: nothing can use this server any more.
    rl.on('close', stop);
    out({ event: 'ready', origin: dash.origin, caBundle: dash.caBundle, caCert: dash.caCert, pid: process.pid });
  } else {
    process.stdout.write(`Sample dashboard: ${dash.origin}/\n`);
    process.stdout.write(`CA bundle: ${dash.caBundle}\n`);
  }
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  main().catch((e) => {
    process.stderr.write(`dashboard: ${e.message ?? e}\n`);
    process.exit(1);
  });
}
