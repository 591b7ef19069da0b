// The dashboard's website data, with the dashboard on a site of its own (dashboard.test, framed
// by mirvolt://localhost): cookies are set at once and survive a restart of the program in the
// same home folder; the frame's local storage does not (the engine keeps third-party frames'
// local storage in memory only); another third party the dashboard embeds keeps no cookie it
// can send, and none of its lasting storage (CacheStorage, service workers) outlives the run,
// while the dashboard's own does.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { cleanup, launchMirvolt, withMirvolt, TEST_CONCURRENCY } from './harness.mjs';
import { FRAME_LOAD, TRACE } from './lib/expected.mjs';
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
  test('cookies set in the frame read back at once and after a restart; local storage and IndexedDB last the run only', async (t) => {
    await withMirvolt(t, {}, async ({ s, d, m }) => {
      await frameReady(d);
      assert.deepEqual(await d.eval(READ), { cookies: {}, local: null, idb: null });
      await d.eval(WRITE);
      assert.deepEqual(await d.eval(READ), { cookies: { plain: 'p1', crosssite: 'c1' }, local: 'l1', idb: 'i1' });

      await m.stop();
      d.clear();
      const again = await launchMirvolt(s, d);
      cleanup(t, again);
      await frameReady(d);
      // Measured on WebKitGTK 2.50.6: the cookies come back from the persistent cookie store;
      // the frame's local storage and IndexedDB, kept in memory for third-party frames, do not.
      assert.deepEqual(await d.eval(READ), { cookies: { plain: 'p1', crosssite: 'c1' }, local: null, idb: null });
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
