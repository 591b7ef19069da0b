// Shared fixture of the web tests: Debian's Chromium driven by playwright-core, the host page and
// its script exactly as the build writes them to dist/, a routed fake dashboard, and, where a test
// asks for one, a stand-in for the shell's bridge.
//
// Nothing listens on a socket: every request of the browser is answered by the route below, and
// anything not named there is aborted.
//
// Waiting is by events, never by time: a "probe" message posted after a test message from the
// same window arrives after it, and a "fence" console line logged after an action arrives after
// every line that action logged.

import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const DASHBOARD_ORIGIN = 'https://dashboard.test:48443';
// The page is also built for a dashboard origin without a port (the test build's
// dist-portless folder), where a foreign origin can start with the dashboard's.
export const PORTLESS_ORIGIN = 'https://dashboard.test';
// A loopback host name: Chromium treats it as a secure context, like the app-local origin.
export const HOST_ORIGIN = 'http://mirvolt.localhost';
export const SCRIPT_PATH = '/assets/index-DSoL-_z9.js';
export const DARK_QUERY = '(prefers-color-scheme: dark)';

const REPO_ROOT = fileURLToPath(new URL('../../', import.meta.url));
const DIST_DIR = path.resolve(REPO_ROOT, process.env.MIRVOLT_DIST ?? 'build/ci/dist');

/**
 * The page protocol's names as the build wrote them beside the page (protocol.json, from
 * src/core/page_scripts/protocol.hpp): { kFrameId: 'mirvolt-frame', ... }.
 */
export const PROTOCOL = JSON.parse(
  await readFile(path.join(DIST_DIR, 'protocol.json'), 'utf8').catch((error) => {
    throw new Error(`protocol.json is missing from ${DIST_DIR} (${error.code}); build first`);
  }),
);
/** The shell's page-side scripts with the protocol's names filled in, as the build embeds them. */
export const PAGE_SCRIPTS_DIR = path.resolve(
  REPO_ROOT, process.env.MIRVOLT_PAGE_SCRIPTS ?? path.join(DIST_DIR, '..', 'generated', 'page_scripts'),
);
export const SET_THEME = PROTOCOL.kSetThemeCommand;
export const REFUSAL = `Command ${SET_THEME} not allowed by ACL`;
/** The host page's console lines (their first argument). */
export const LOADED = PROTOCOL.kFrameLoadedLine;
export const THEME_UPDATED = PROTOCOL.kThemeUpdatedLine;
export const THEME_REFUSED = PROTOCOL.kThemeRefusedLine;
export const FRAME_UNREACHABLE = PROTOCOL.kFrameUnreachableLine;
/** The messages between the host page and the dashboard, and the frame that carries them. */
export const REQUEST_THEME = PROTOCOL.kRequestThemeType;
export const THEME_CHANGE = PROTOCOL.kThemeChangeType;
export const FRAME_ID = PROTOCOL.kFrameId;
export const FRAME_FRAGMENT = PROTOCOL.kFrameFragment;
/** The bridge's main-world global and the page-world relay's answer function. */
export const INTERNALS = PROTOCOL.kInternalsGlobal;
export const ANSWER_FUNCTION = PROTOCOL.kAnswerFunction;
const DIST_DIRS = {
  [DASHBOARD_ORIGIN]: DIST_DIR,
  [PORTLESS_ORIGIN]: path.resolve(REPO_ROOT, process.env.MIRVOLT_DIST_PORTLESS ?? `${DIST_DIR}-portless`),
};

const distFiles = new Map();

/** The host page and its script as built for `origin`, checked to carry it. */
export async function loadDist(origin = DASHBOARD_ORIGIN) {
  if (distFiles.has(origin)) return distFiles.get(origin);
  const dir = DIST_DIRS[origin];
  const read = (key) =>
    readFile(path.join(dir, key), 'utf8').catch((error) => {
      throw new Error(
        `${key} is missing from ${dir} (${error.code}); configure a build with ` +
          `-DMIRVOLT_DASHBOARD_ORIGIN=${DASHBOARD_ORIGIN} and set MIRVOLT_DIST to its dist folder`,
      );
    });
  const [html, script] = await Promise.all([read('index.html'), read(SCRIPT_PATH)]);
  for (const [name, text, needle] of [
    ['index.html', html, `src="${origin}${FRAME_FRAGMENT}"`],
    [SCRIPT_PATH, script, `"${origin}"`],
  ]) {
    if (!text.includes(needle)) {
      throw new Error(`${dir}/${name} was not built for ${origin} (no ${needle})`);
    }
  }
  const files = { html, script };
  distFiles.set(origin, files);
  return files;
}

/**
 * A fresh browser context with one blank page at `url` (every other request refused) and the
 * init scripts in order, each a script text or [function, argument]: a page scripts' test bed.
 */
export async function openBlankPage(browser, url, initScripts) {
  const context = await browser.newContext();
  await context.route('**/*', (route) =>
    route.request().url() === url
      ? route.fulfill({ status: 200, contentType: 'text/html', body: '<!DOCTYPE html><title>t</title>' })
      : route.abort(),
  );
  const page = await context.newPage();
  for (const script of initScripts) {
    if (Array.isArray(script)) await page.addInitScript(script[0], script[1]);
    else await page.addInitScript(script);
  }
  await page.goto(url);
  return { page, close: () => context.close() };
}

export async function launchBrowser() {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
      '--no-default-browser-check',
    ],
  });
}

// The fake dashboard, answered for every path of every dashboard-like origin that a test uses
// (the real one and its look-alikes). It records every message it gets and can post to the
// window above it; probes are kept apart from the record.
const FAKE_DASHBOARD = `<!DOCTYPE html>
<html><head><meta charset="UTF-8"><title>Fake dashboard</title></head>
<body>
<script>
  window.__received = [];
  const seenProbes = new Set();
  const probeWaiters = new Map();
  window.addEventListener('message', (event) => {
    const data = event.data;
    if (data !== null && typeof data === 'object' && typeof data.__probe === 'string') {
      seenProbes.add(data.__probe);
      probeWaiters.get(data.__probe)?.();
      return;
    }
    window.__received.push({ origin: event.origin, kind: typeof data, data });
  });
  window.__whenProbe = (id) =>
    seenProbes.has(id) ? Promise.resolve() : new Promise((resolve) => probeWaiters.set(id, resolve));
  // The test message, then a probe from the same window, so the probe arrives after it.
  window.__postToTop = (data, probeId) => {
    window.top.postMessage(data, '*');
    window.top.postMessage({ __probe: probeId }, '*');
  };
</script>
</body></html>`;

/**
 * Runs at document start in every frame; acts in the host page only. Installs the probe listener,
 * an attribute/bridge sequence recorder, a spy on media-query change registrations and,
 * on request, the stand-in bridge and an early theme-change message.
 */
function hostInitScript({
  hostOrigin, dashboardOrigin, darkQuery, shell, windowLabel, earlyMessage, internalsGlobal,
}) {
  if (window.location.origin !== hostOrigin) return;

  // Probes: arrive after every message that the same window posted before them.
  const seenProbes = new Set();
  const probeWaiters = new Map();
  window.addEventListener('message', (event) => {
    try {
      const data = event.data;
      if (data !== null && typeof data === 'object' && typeof data.__probe === 'string') {
        seenProbes.add(data.__probe);
        probeWaiters.get(data.__probe)?.();
      }
    } catch {
      // Hostile test data is the page script's business, not the fixture's.
    }
  });
  window.__whenProbe = (id) =>
    seenProbes.has(id) ? Promise.resolve() : new Promise((resolve) => probeWaiters.set(id, resolve));

  // One sequence of theme attribute changes and bridge calls, in the order they happened. The
  // bridge drains pending mutation records before it records its call, so the order is exact.
  const sequence = [];
  window.__sequence = sequence;
  const drain = (records) => {
    records.forEach((record, index) => {
      const name = record.attributeName;
      const later = records.slice(index + 1).find((r) => r.attributeName === name);
      const value = later ? later.oldValue : record.target.getAttribute(name);
      sequence.push(`${name}=${value}`);
    });
  };
  const observer = new MutationObserver(drain);
  observer.observe(document, {
    subtree: true,
    attributes: true,
    attributeOldValue: true,
    attributeFilter: ['data-theme', 'data-website-theme'],
  });

  // Change listeners that the page registers on media-query lists.
  const schemeListeners = [];
  window.__schemeListeners = schemeListeners;
  const originalAdd = MediaQueryList.prototype.addEventListener;
  MediaQueryList.prototype.addEventListener = function (type, ...rest) {
    schemeListeners.push({ media: this.media, type });
    return originalAdd.call(this, type, ...rest);
  };
  const originalAddListener = MediaQueryList.prototype.addListener;
  MediaQueryList.prototype.addListener = function (...args) {
    schemeListeners.push({ media: this.media, type: 'change' });
    return originalAddListener.apply(this, args);
  };
  // Resolves on the next change of the dark-scheme query, one task after the change events of
  // the lists created before it (the page's own among them) have run.
  const kept = [];
  window.__armSchemeChange = () => {
    const list = window.matchMedia(darkQuery);
    kept.push(list);
    window.__schemeChanged = new Promise((resolve) => {
      originalAdd.call(list, 'change', () => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve(list.matches);
        channel.port2.postMessage(null);
      }, { once: true });
    });
  };

  if (shell) {
    const calls = [];
    window.__bridgeCalls = calls;
    const internals = Object.freeze({
      invoke(cmd, args) {
        drain(observer.takeRecords());
        calls.push({ cmd, args: JSON.parse(JSON.stringify(args ?? null)) });
        sequence.push(`invoke ${cmd} ${args?.value}`);
        // The shell's answers for a page with no grant: plain strings, never Error objects.
        const text = String(cmd).startsWith('shell:')
          ? `Command ${cmd} not allowed by ACL`
          : `Command ${cmd} not found`;
        return Promise.reject(text);
      },
      metadata: Object.freeze({ currentWindow: Object.freeze({ label: windowLabel }) }),
    });
    Object.defineProperty(window, internalsGlobal, {
      value: internals,
      writable: false,
      configurable: false,
      enumerable: false,
    });
  }

  // The module has run by now (its "load" listener on the frame is in place): the fixture lets
  // the dashboard's document through only from here on. Otherwise, on a loaded machine, the
  // frame could finish loading before the script has run, and its one load event would be missed.
  document.addEventListener('DOMContentLoaded', () => window.__mirvoltScriptRan(), { once: true });

  if (earlyMessage !== undefined) {
    // A theme-change message between the script's run and its "DOMContentLoaded" handler. A
    // posted message cannot be placed there (the script's run and "DOMContentLoaded" share one
    // task), so it is dispatched as a message event with the dashboard's origin from a
    // "DOMContentLoaded" listener registered before the script's own.
    document.addEventListener('DOMContentLoaded', () => {
      sequence.push('early message');
      window.dispatchEvent(new MessageEvent('message', { origin: dashboardOrigin, data: earlyMessage }));
    }, { once: true });
  }
}

/** A promise with its resolve function beside it. */
function opened() {
  let resolve;
  const promise = new Promise((done) => { resolve = done; });
  return { promise, resolve };
}

let nextId = 0;
const freshId = () => `id-${process.pid}-${++nextId}`;

/** One browser context showing the host page, with what the tests read from it. */
export class Host {
  constructor(context, page) {
    this.context = context;
    this.page = page;
    /** The host page's console.log calls: `{ argc, values }`, in order. */
    this.logs = [];
    this.pageErrors = [];
    this.requests = [];
    this.pending = [];
    this.fences = new Map();
    this.logWaiters = [];
  }

  onConsole(msg) {
    if (msg.type() !== 'log') return;
    const args = msg.args();
    const text = msg.text();
    if (text.startsWith('__fence ')) {
      this.fences.get(text.slice('__fence '.length))?.();
      return;
    }
    // Only the host page's lines; the dashboard frame's are not the page's.
    if (!msg.location().url.startsWith(HOST_ORIGIN)) return;
    const entry = { argc: args.length, values: null, text };
    this.logs.push(entry);
    this.pending.push(
      Promise.all(args.map((arg) => arg.jsonValue().catch((error) => `<unreadable: ${error.message}>`)))
        .then((values) => { entry.values = values; }),
    );
    const waiters = this.logWaiters;
    this.logWaiters = [];
    for (const waiter of waiters) waiter();
  }

  /** Waits until every line that the page logged so far has arrived and been read. */
  async settle() {
    const id = freshId();
    const arrived = new Promise((resolve) => this.fences.set(id, resolve));
    // A task of its own: the microtasks of earlier tasks (request refusals) have run.
    await this.page.evaluate((fence) => setTimeout(() => console.log(`__fence ${fence}`)), id);
    await arrived;
    this.fences.delete(id);
    await Promise.all(this.pending);
  }

  /** Log values from index `from` on, after settling. */
  async logsFrom(from = 0) {
    await this.settle();
    return this.logs.slice(from).map((entry) => entry.values);
  }

  mark() {
    return this.logs.length;
  }

  /** Waits until `count` lines with first argument `text` have been logged. */
  async waitForLogs(text, count) {
    const matching = () => this.logs.filter((entry) => entry.text === text).length;
    while (matching() < count) {
      await new Promise((resolve) => this.logWaiters.push(resolve));
    }
  }

  async attributes() {
    return this.page.evaluate(() => ({
      theme: document.documentElement.getAttribute('data-theme'),
      website: document.documentElement.getAttribute('data-website-theme'),
    }));
  }

  async bridgeCalls() {
    return this.page.evaluate(() => window.__bridgeCalls ?? null);
  }

  async sequence() {
    return this.page.evaluate(() => window.__sequence.slice());
  }

  async schemeListeners() {
    return this.page.evaluate(() => window.__schemeListeners.slice());
  }

  /** The frame showing the dashboard frame element's current document. */
  async dashboard() {
    const element = await this.page.$(`#${FRAME_ID}`);
    return element.contentFrame();
  }

  /** Posts `data` from the document in `frame` to the host page and waits until it was handled. */
  async postFrom(frame, data) {
    const id = freshId();
    await frame.evaluate(([message, probe]) => window.__postToTop(message, probe), [data, id]);
    await this.page.evaluate((probe) => window.__whenProbe(probe), id);
    await this.settle();
  }

  async postFromDashboard(data) {
    await this.postFrom(await this.dashboard(), data);
  }

  /** Posts `data` from the host page's own window to itself. */
  async postFromHost(data) {
    const id = freshId();
    await this.page.evaluate(([message, probe]) => {
      window.postMessage(message, '*');
      window.postMessage({ __probe: probe }, '*');
    }, [data, id]);
    await this.page.evaluate((probe) => window.__whenProbe(probe), id);
    await this.settle();
  }

  /**
   * What the frame's current document has been posted so far (probes excepted), read after a
   * probe from the host page, which arrives after everything the page posted before it.
   */
  async frameReceived() {
    const id = freshId();
    await this.page.evaluate(([frameId, probe]) => {
      document.getElementById(frameId).contentWindow.postMessage({ __probe: probe }, '*');
    }, [FRAME_ID, id]);
    const frame = await this.dashboard();
    await frame.evaluate((probe) => window.__whenProbe(probe), id);
    return frame.evaluate(() => window.__received);
  }

  /** Switches the emulated system appearance and waits until the page has seen the change. */
  async switchSystem(colorScheme) {
    const nowDark = await this.page.evaluate((query) => window.matchMedia(query).matches, DARK_QUERY);
    assert.notEqual(nowDark, colorScheme === 'dark', `the system is ${colorScheme} already`);
    await this.page.evaluate(() => window.__armSchemeChange());
    await this.page.emulateMedia({ colorScheme });
    await this.page.evaluate(() => window.__schemeChanged);
    await this.settle();
  }

  async close() {
    await this.context.close();
  }
}

/**
 * Opens the host page in a fresh context and waits until the dashboard frame has loaded.
 *
 * Options: colorScheme ("light", "dark", "no-preference"), shell (install the stand-in bridge),
 * windowLabel (the label the stand-in bridge publishes),
 * earlyMessage (data of a theme-change dispatched before the page's "DOMContentLoaded" handler),
 * withoutScript (answer the script's request with 404), viewport,
 * dashboardPage (the markup every dashboard document gets in place of the fake dashboard's),
 * dashboardOrigin (which build of the page: DASHBOARD_ORIGIN or PORTLESS_ORIGIN).
 */
export async function openHost(browser, {
  dashboardOrigin = DASHBOARD_ORIGIN,
  colorScheme = 'light',
  shell = true,
  windowLabel = 'main',
  earlyMessage = undefined,
  withoutScript = false,
  viewport = { width: 1200, height: 800 },
  dashboardPage = FAKE_DASHBOARD,
} = {}) {
  const { html, script } = await loadDist(dashboardOrigin);
  const context = await browser.newContext({ colorScheme, viewport });
  const page = await context.newPage();
  const host = new Host(context, page);
  page.on('console', (msg) => host.onConsole(msg));
  page.on('pageerror', (error) => host.pageErrors.push(String(error)));

  // Opened anew for each host page document; see the init script.
  let scriptRan = opened();
  await page.exposeBinding('__mirvoltScriptRan', () => scriptRan.resolve());

  await context.route('**/*', async (route) => {
    const request = route.request();
    const url = new URL(request.url());
    host.requests.push(request.url());
    if (url.origin === HOST_ORIGIN) {
      if (url.pathname === '/' || url.pathname === '/index.html') {
        if (request.frame() === page.mainFrame()) scriptRan = opened();
        return route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: html });
      }
      if (url.pathname === SCRIPT_PATH && !withoutScript) {
        return route.fulfill({
          status: 200,
          contentType: 'text/javascript; charset=utf-8',
          headers: { 'Access-Control-Allow-Origin': HOST_ORIGIN },
          body: script,
        });
      }
      return route.fulfill({ status: 404, contentType: 'text/plain', body: 'not found' });
    }
    if (/^(www\.)?dashboard\.test(\.example)?$/.test(url.hostname) && request.resourceType() === 'document') {
      await scriptRan.promise;
      return route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: dashboardPage });
    }
    return route.abort();
  });
  await page.addInitScript(hostInitScript, {
    hostOrigin: HOST_ORIGIN,
    dashboardOrigin,
    darkQuery: DARK_QUERY,
    shell,
    windowLabel,
    earlyMessage,
    internalsGlobal: INTERNALS,
  });

  await page.goto(`${HOST_ORIGIN}/`, { waitUntil: 'load' });
  if (!withoutScript) await host.waitForLogs(LOADED, 1);
  await host.settle();
  return host;
}

/** Reloads the host page itself and waits for its frame to load again. */
export async function reloadHost(host) {
  const before = host.logs.filter((entry) => entry.text === LOADED).length;
  await host.page.reload({ waitUntil: 'load' });
  await host.waitForLogs(LOADED, before + 1);
  await host.settle();
}

/** Per-test limit: a wait that never ends fails its test instead of stalling the run. */
export const LIMIT = { timeout: 60_000 };
