// The dashboard's website data, with the dashboard on a site of its own (dashboard.test, framed
// by mirvolt://localhost): cookies are set at once and survive a restart of the program in the
// same home folder; so does the frame's local storage, which Mirvolt saves (the engine keeps
// third-party frames' storage in memory only), while IndexedDB lasts the run only; another
// third party the dashboard embeds keeps no cookie it can send, and none of its lasting storage
// (CacheStorage, service workers) outlives the run, while the dashboard's own does.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import fs from 'node:fs';
import path from 'node:path';

import { cleanup, launchMirvolt, withMirvolt, TEST_CONCURRENCY } from './harness.mjs';
import { FRAME_LOAD, TRACE } from './lib/expected.mjs';
import { evalOn } from './lib/frame_loads.mjs';
import { poll } from './lib/process.mjs';
import { engineProcesses, waitGone } from './lib/process_tree.mjs';
import { startThirdParty } from './third_party.mjs';

async function frameReady(d) {
  const load = await d.waitFor(FRAME_LOAD, { timeout: 20000 });
  await d.waitFor((r) => r.kind === 'control-open' && r.page === load.page);
}

const READ = `(async () => {
  const idb = await new Promise((res) => {
    const q = indexedDB.open('mirvolt-e2e', 1);
    q.onupgradeneeded = () => q.result.createObjectStore('s');
    q.onsuccess = () => {
      const g = q.result.transaction('s', 'readonly').objectStore('s').get('k');
      g.onsuccess = () => res(g.result === undefined ? null : g.result);
      g.onerror = () => res('read error');
    };
    q.onerror = () => res('open error');
  });
  const cookies = Object.fromEntries(document.cookie.split('; ').filter(Boolean).map((c) => c.split('=')));
  return { cookies, local: localStorage.getItem('k'), idb };
})()`;

const WRITE = `(async () => {
  document.cookie = 'plain=p1; Max-Age=86400';
  document.cookie = 'crosssite=c1; Secure; SameSite=None; Max-Age=86400';
  localStorage.setItem('k', 'l1');
  await new Promise((res, rej) => {
    const q = indexedDB.open('mirvolt-e2e', 1);
    q.onupgradeneeded = () => q.result.createObjectStore('s');
    q.onsuccess = () => {
      const tx = q.result.transaction('s', 'readwrite');
      tx.objectStore('s').put('i1', 'k');
      tx.oncomplete = res;
      tx.onerror = () => rej(tx.error);
    };
    q.onerror = () => rej(q.error);
  });
  return true;
})()`;

// The dashboard's own lasting storage: a CacheStorage entry and its service worker.
const DASHBOARD_STORE = `(async () => {
  await (await caches.open('dashboard')).put('/state', new Response('dashboard-state'));
  await navigator.serviceWorker.register('/__control/service-worker.js', { scope: '/' });
  await navigator.serviceWorker.ready;
  return true;
})()`;
const DASHBOARD_FIND = `(async () => ({
  cache: (await caches.keys()).includes('dashboard') ? await (await (await caches.open('dashboard')).match('/state')).text() : null,
  workers: (await navigator.serviceWorker.getRegistrations()).length,
}))()`;

// The third party's page framed inside the dashboard, storing first when `write`; resolves with
// what it finds of its own lasting storage.
async function thirdPartyStorage(d, tp, write) {
  const known = new Set(d.reports().filter((r) => r.kind === 'message' && r.data?.type === 'third-party-storage'));
  await d.eval(`(() => { const f = document.createElement('iframe'); f.src = ${JSON.stringify(`${tp.origin}/storage?write=${write ? 1 : 0}`)}; document.body.append(f); return true; })()`);
  const report = await d.waitFor((r) => r.kind === 'message' && r.data?.type === 'third-party-storage' && !known.has(r), { timeout: 20000 });
  assert.equal(report.origin, tp.origin);
  const { cache, workers, error } = report.data;
  return error ? { error } : { cache, workers };
}

describe('website data of a cross-site dashboard', { concurrency: TEST_CONCURRENCY }, () => {
  test('cookies and local storage set in the frame read back at once and after a restart; IndexedDB lasts the run only', async (t) => {
    await withMirvolt(t, {}, async ({ s, d, m }) => {
      await frameReady(d);
      assert.deepEqual(await d.eval(READ), { cookies: {}, local: null, idb: null });
      await d.eval(WRITE);
      assert.deepEqual(await d.eval(READ), { cookies: { plain: 'p1', crosssite: 'c1' }, local: 'l1', idb: 'i1' });

      m.terminate();
      assert.deepEqual(await m.waitForExit(), { code: 0, signal: null });
      d.clear();
      const again = await launchMirvolt(s, d);
      cleanup(t, again);
      await frameReady(d);
      // Measured on WebKitGTK 2.50.6: the cookies come back from the persistent cookie store,
      // the local storage from Mirvolt's saved file; IndexedDB, kept in memory for third-party
      // frames, does not.
      assert.deepEqual(await d.eval(READ), { cookies: { plain: 'p1', crosssite: 'c1' }, local: 'l1', idb: null });
    });
  });

  test('the dashboard keeps its header and script cookies; another site it embeds keeps none it can send, in the run or after a restart', async (t) => {
    await withMirvolt(t, {}, async ({ s, d, m }) => {
      const tp = await startThirdParty(d);
      cleanup(t, tp);
      await frameReady(d);
      // The dashboard: its script cookies, and one by response header (measured on WebKitGTK
      // 2.50.6 for a frame on dashboard.test: the engine keeps that one in none of its
      // configurations, rule list or not, so it is reported here rather than checked).
      await d.eval(`new Promise((resolve) => { const f = document.createElement('iframe'); f.onload = () => resolve(true); f.src = '/__control/cookie'; document.body.append(f); })`);
      await d.eval(WRITE);
      const { cookies } = await d.eval(READ);
      t.diagnostic(`dashboard cookies in the frame: ${JSON.stringify(cookies)}`);
      assert.equal(cookies.plain, 'p1');
      assert.equal(cookies.crosssite, 'c1');

      // The third party sets one by header and one by script. Measured on WebKitGTK 2.50.6: the
      // header cookie is blocked, the script cookie is stored (its own document.cookie shows it)
      // but never sent with a request.
      const embed = (n) => d.eval(`(() => { const f = document.createElement('iframe'); f.src = ${JSON.stringify(tp.origin)} + '/frame?n=${n}'; document.body.append(f); return true; })()`);
      await embed(1);
      const first = await d.waitFor((r) => r.kind === 'message' && r.data?.type === 'third-party-cookie');
      assert.equal(first.origin, tp.origin);
      assert.deepEqual(first.data.cookie.split('; ').filter(Boolean).sort(), ['tpscript=1']);
      d.clear();
      await embed(2);
      await d.waitFor((r) => r.kind === 'message' && r.data?.type === 'third-party-cookie');
      const sentByFrame = () => tp.requests().filter((r) => r.path === '/frame').map((r) => r.cookie);
      assert.deepEqual(sentByFrame(), ['', '']);

      await m.stop();
      d.clear();
      const again = await launchMirvolt(s, d);
      cleanup(t, again);
      await frameReady(d);
      const page = d.proc.lines.map((l) => { try { return JSON.parse(l); } catch { return null; } })
        .filter((e) => e?.event === 'request' && e.path === '/').pop();
      assert.deepEqual(page.cookie.split('; ').filter((c) => !c.startsWith('dashheader=')).sort(), ['crosssite=c1', 'plain=p1']);
      await embed(3);
      await d.waitFor((r) => r.kind === 'message' && r.data?.type === 'third-party-cookie');
      assert.deepEqual(sentByFrame(), ['', '', '']);
    });
  });

  test('another site the dashboard embeds keeps no cache entry or service worker across a restart; the dashboard keeps its own', async (t) => {
    await withMirvolt(t, { launch: false }, async ({ s, d }) => {
      const tp = await startThirdParty(d, 48444, 'tracker.test');
      cleanup(t, tp);
      const m = await launchMirvolt(s, d, { env: TRACE });
      cleanup(t, m);
      await frameReady(d);
      assert.equal(await d.eval(DASHBOARD_STORE), true);
      assert.deepEqual(await d.eval(DASHBOARD_FIND), { cache: 'dashboard-state', workers: 1 });
      assert.deepEqual(await thirdPartyStorage(d, tp, true), { cache: 'third-party-id', workers: 1 });

      await m.stop();
      d.clear();
      const again = await launchMirvolt(s, d, { env: TRACE });
      cleanup(t, again);
      // The start-up's clean-up says what it removed before the third party is framed again.
      const removed = await again.waitForStderrLine(/^mirvolt: website data (removed for|: nothing to remove)/, { timeout: 20000 });
      t.diagnostic(removed);
      await frameReady(d);
      assert.deepEqual(await d.eval(DASHBOARD_FIND), { cache: 'dashboard-state', workers: 1 });
      assert.deepEqual(await thirdPartyStorage(d, tp, false), { cache: null, workers: 0 });
      assert.match(removed, /^mirvolt: website data removed for (.+, )?tracker\.test(, .+)?$/);
    });
  });

  test('once a top-level navigation has replaced the host page, a site the new page embeds can set no cookie at all', async (t) => {
    await withMirvolt(t, {}, async ({ d }) => {
      const tp = await startThirdParty(d);
      cleanup(t, tp);
      await frameReady(d);
      d.clear();
      d.command({ do: 'eval', code: `top.location.href = location.origin + '/?top=cookies'; true` });
      const top = await d.waitFor((r) => r.kind === 'load' && !r.inFrame, { timeout: 20000 });
      await d.waitFor((r) => r.kind === 'control-open' && r.page === top.page);
      d.command({ do: 'eval', code: `(() => { const f = document.createElement('iframe'); f.src = ${JSON.stringify(tp.origin)} + '/frame'; document.body.append(f); return true; })()` });
      const report = await d.waitFor((r) => r.kind === 'message' && r.page === top.page && r.data?.type === 'third-party-cookie');
      assert.equal(report.origin, tp.origin);
      // The engine's own policy again: a third party of the dashboard's page keeps nothing.
      assert.equal(report.data.cookie, '');
    });
  });
});

// The dashboard's saved local storage in the session's home folder, its folder and its name.
function savedStorage(s, d) {
  const folder = path.join(s.env.XDG_DATA_HOME, 'co.mirvolt.app', 'local-storage');
  const name = `${d.origin.replace(/[^A-Za-z0-9.-]+/g, '_')}.json`;
  return { folder, file: path.join(folder, name) };
}

function savedItems(s, d) {
  try {
    return JSON.parse(fs.readFileSync(savedStorage(s, d).file, 'utf8')).items;
  } catch {
    return null;
  }
}

// Waits until the saved file holds `items` (the shell writes within the script's next look).
async function savedAs(s, d, items) {
  const want = JSON.stringify(items);
  await poll(() => JSON.stringify(savedItems(s, d)) === want || undefined,
    { timeout: 15000, what: `the saved local storage to be ${want}` });
}

async function relaunch(t, s, d) {
  d.clear();
  const again = await launchMirvolt(s, d);
  cleanup(t, again);
  const load = await d.waitFor(FRAME_LOAD, { timeout: 20000 });
  await d.waitFor((r) => r.kind === 'control-open' && r.page === load.page);
  return { m: again, load };
}

const QUITS = [
  { how: 'Ctrl+Q', quit: (m) => m.key('ctrl+q') },
  { how: 'closing the window', quit: (m) => m.closeByWindowManager() },
  { how: 'SIGTERM', quit: (m) => m.terminate() },
];

describe("the dashboard's local storage across runs", { concurrency: TEST_CONCURRENCY }, () => {
  for (const { how, quit } of QUITS) {
    test(`a token set just before quitting (${how}) is there for the dashboard's first script of the next run`, async (t) => {
      await withMirvolt(t, {}, async ({ s, d, m }) => {
        await frameReady(d);
        // Changed and quit at once: only the last ask before quitting can carry it.
        await d.eval(`localStorage.setItem('token', 'signed-in'); localStorage.setItem('theme', 'dark'); true`);
        await quit(m);
        assert.deepEqual(await m.waitForExit(), { code: 0, signal: null });
        assert.equal(fs.statSync(savedStorage(s, d).file).mode & 0o777, 0o600);

        const { load } = await relaunch(t, s, d);
        // What the page's first <head> script found, as the dashboard's server was told.
        assert.deepEqual(load.storageAtStart, { token: 'signed-in', theme: 'dark' });
      });
    });
  }

  test('a sign-out (storage cleared, then a reload) stays signed out in the next run', async (t) => {
    await withMirvolt(t, {}, async ({ s, d, m }) => {
      await frameReady(d);
      await d.eval(`localStorage.setItem('token', 'signed-in'); true`);
      await savedAs(s, d, { token: 'signed-in' });
      d.clear();
      d.command({ do: 'eval', code: `localStorage.clear(); location.reload(); true` });
      const reloaded = await d.waitFor(FRAME_LOAD, { timeout: 20000 });
      assert.deepEqual(reloaded.storageAtStart, {});
      m.terminate();
      assert.deepEqual(await m.waitForExit(), { code: 0, signal: null });
      assert.deepEqual(savedItems(s, d), {});
      const { load } = await relaunch(t, s, d);
      assert.deepEqual(load.storageAtStart, {});
    });
  });

  test('a killed web process or network process, then a crash of the program, loses nothing saved', async (t) => {
    await withMirvolt(t, {}, async ({ s, d, m }) => {
      await frameReady(d);
      // Changed and the web process killed at once: the document after the crash hands it over.
      const [web] = engineProcesses(m.pid, 'web').map((p) => p.pid);
      const pages = new Set(d.reports().map((r) => r.page));
      await d.eval(`localStorage.setItem('token', 'before-crash'); true`);
      process.kill(web, 'SIGKILL');
      await waitGone(web);
      const back = await d.waitFor((r) => FRAME_LOAD(r) && !pages.has(r.page), { timeout: 60000 });
      assert.deepEqual(back.storageAtStart, { token: 'before-crash' });
      await d.waitFor((r) => r.kind === 'control-open' && r.page === back.page, { timeout: 60000 });
      await savedAs(s, d, { token: 'before-crash' });

      // The network process takes the run's storage with it; the saved items stay.
      const [network] = engineProcesses(m.pid, 'network').map((p) => p.pid);
      const last = d.reports().filter((r) => r.kind === 'control-open').pop();
      process.kill(network, 'SIGKILL');
      await waitGone(network);
      // The page's command stream died with the process and reconnects through a new one.
      const opened = await d.waitFor((r) => r.kind === 'control-open' && r.page === last.page && r.seq > last.seq, { timeout: 60000 });
      const seen = await evalOn(d, opened.page, `JSON.stringify({ ...localStorage })`);
      t.diagnostic(`the frame's storage after the network process came back: ${seen}`);
      // The page reloads: its last report goes out as it goes, and the next document restores
      // the saved items into the emptied storage.
      d.clear();
      d.command({ do: 'reload' });
      const reloaded = await d.waitFor((r) => FRAME_LOAD(r) && r.page !== opened.page, { timeout: 60000 });
      assert.deepEqual(reloaded.storageAtStart, { token: 'before-crash' });
      assert.deepEqual(savedItems(s, d), { token: 'before-crash' });

      process.kill(m.pid, 'SIGKILL');
      await m.waitForExit();
      const { load } = await relaunch(t, s, d);
      assert.deepEqual(load.storageAtStart, { token: 'before-crash' });
    });
  });

  test('a frame of another site inside the dashboard can neither read nor plant the saved storage', async (t) => {
    await withMirvolt(t, {}, async ({ s, d, m }) => {
      const tp = await startThirdParty(d);
      cleanup(t, tp);
      await frameReady(d);
      await d.eval(`localStorage.setItem('token', 'real'); true`);
      await savedAs(s, d, { token: 'real' });
      d.command({ do: 'eval', code: `(() => { const f = document.createElement('iframe'); f.src = ${JSON.stringify(tp.origin)} + '/storage-attack'; document.body.append(f); return true; })()` });
      const attack = await d.waitFor((r) => r.kind === 'message' && r.data?.type === 'storage-attack', { timeout: 20000 });
      assert.equal(attack.origin, tp.origin);
      assert.deepEqual(
        { handler: attack.data.handler, parentStorage: attack.data.parentStorage, own: attack.data.own },
        { handler: false, parentStorage: 'SecurityError', own: { token: 'planted-own' } },
      );
      // The forged ask for the map reached the dashboard as an ordinary message, nothing more.
      m.terminate();
      assert.deepEqual(await m.waitForExit(), { code: 0, signal: null });
      assert.deepEqual(savedItems(s, d), { token: 'real' });
      const { load } = await relaunch(t, s, d);
      assert.deepEqual(load.storageAtStart, { token: 'real' });
    });
  });

  const UNUSABLE = [
    { what: 'not JSON', text: () => '{"items":{"token":' },
    { what: 'saved for another origin', text: () => JSON.stringify({ origin: 'https://other.test', items: { token: 'other' } }) },
    { what: 'larger than the quota', text: (d) => JSON.stringify({ origin: d.origin, items: { token: 'x'.repeat(6 * 1024 * 1024) } }) },
  ];
  for (const { what, text } of UNUSABLE) {
    test(`a saved file ${what} is set aside with one line, and the dashboard starts with empty storage`, async (t) => {
      await withMirvolt(t, { launch: false }, async ({ s, d }) => {
        const { folder, file } = savedStorage(s, d);
        fs.mkdirSync(folder, { recursive: true });
        const content = text(d);
        fs.writeFileSync(file, content);
        const m = await launchMirvolt(s, d);
        cleanup(t, m);
        const load = await d.waitFor(FRAME_LOAD, { timeout: 20000 });
        assert.deepEqual(load.storageAtStart, {});
        const lines = m.stderr().split('\n').filter((l) => l.includes('saved local storage'));
        assert.equal(lines.length, 1, lines.join('\n'));
        const aside = fs.readdirSync(folder).filter((n) => n.startsWith(`${path.basename(file)}.set-aside-`));
        assert.equal(aside.length, 1);
        assert.ok(lines[0].includes(path.join(folder, aside[0])), lines[0]);
        assert.equal(fs.readFileSync(path.join(folder, aside[0]), 'utf8'), content);
      });
    });
  }
});
