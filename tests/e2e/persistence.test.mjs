// The dashboard's website data, with the dashboard on a site of its own (dashboard.test, framed
// by mirvolt://localhost): cookies are set at once and survive a restart of the program in the
// same home folder; the frame's local storage does not (the engine keeps third-party frames'
// local storage in memory only); another third party's cookies cannot be told apart.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { cleanup, launchMirvolt, withMirvolt, TEST_CONCURRENCY } from './harness.mjs';
import { startThirdParty } from './third_party.mjs';

const FRAME_LOAD = (r) => r.kind === 'load' && r.inFrame && /#macos-frame$/.test(r.href);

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

  test('a cookie of another third party embedded in the dashboard is accepted too: the policy is global', async (t) => {
    await withMirvolt(t, {}, async ({ d }) => {
      const tp = await startThirdParty(d);
      cleanup(t, tp);
      await frameReady(d);
      await d.eval(`(() => { const f = document.createElement('iframe'); f.src = ${JSON.stringify(tp.origin)} + '/frame'; document.body.append(f); return true; })()`);
      const report = await d.waitFor((r) => r.kind === 'message' && r.data && r.data.type === 'third-party-cookie');
      assert.equal(report.origin, tp.origin);
      // WebKitGTK cannot grant cookies to one third party alone in this frame (see
      // create_web_context): under its global accept policy the embedded site's cookies,
      // header and script alike, are kept as well.
      assert.deepEqual(report.data.cookie.split('; ').sort(), ['tpheader=1', 'tpscript=1']);
    });
  });
});
