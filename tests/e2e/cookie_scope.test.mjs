// Which requests carry the dashboard's cookies, with the dashboard on a site of its own
// (dashboard.test, framed by mirvolt://localhost): after a sign-in that sets an HttpOnly
// SameSite=Strict cookie by header, every request the dashboard's own documents make to its
// origin carries it (fetch, EventSource, WebSocket, a worker's and a service worker's fetch, the
// document itself);
// a third party the dashboard embeds, on another host name, on an address or on
// https://localhost (the host page's host), keeps no cookie of its own and is sent none of the dashboard's. Each check reads what
// the servers received.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import { cleanup, launchMirvolt, withMirvolt, TEST_CONCURRENCY } from './harness.mjs';
import { FRAME_LOAD } from './lib/expected.mjs';
import { startThirdParty } from './third_party.mjs';

async function frameReady(d) {
  const load = await d.waitFor(FRAME_LOAD, { timeout: 20000 });
  await d.waitFor((r) => r.kind === 'control-open' && r.page === load.page);
  return load;
}

/** The requests the dashboard's server received, in order. */
function dashboardRequests(d) {
  return d.proc.lines.map((l) => { try { return JSON.parse(l); } catch { return null; } })
    .filter((e) => e?.event === 'request');
}

const signedIn = (cookie) => cookie.split('; ').includes('dash_session=s1gned');

// Signs in, then asks the dashboard's origin every way a dashboard's script does; each answer is
// the server's {authorised} (or the name of the error that stopped it).
const SIGN_IN_AND_ASK = `(async () => {
  await fetch('/__control/sign-in');
  const wsOrigin = location.origin.replace('https:', 'wss:');
  const answer = (start) => new Promise((resolve) => start((v) => resolve(v)));
  const fetched = await (await fetch('/__control/whoami/dashboard-fetch')).json();
  const socket = await answer((done) => {
    const w = new WebSocket(wsOrigin + '/__control/socket/dashboard');
    w.onmessage = (e) => done(JSON.parse(e.data));
    w.onerror = () => done('socket error');
  });
  const stream = await answer((done) => {
    const e = new EventSource('/__control/stream/dashboard');
    e.onmessage = (m) => { e.close(); done(JSON.parse(m.data)); };
    e.onerror = () => { e.close(); done('stream error'); };
  });
  const code = "fetch(" + JSON.stringify(location.origin + '/__control/whoami/dashboard-worker') +
    ").then((r) => r.json()).then((j) => postMessage(j), (e) => postMessage(String(e)))";
  const worker = await answer((done) => {
    const w = new Worker(URL.createObjectURL(new Blob([code], { type: 'text/javascript' })));
    w.onmessage = (m) => { w.terminate(); done(m.data); };
    w.onerror = () => done('worker error');
  });
  return { fetched, socket, stream, worker, documentCookie: document.cookie };
})()`;

const embed = (d, url) => d.eval(`(() => { const f = document.createElement('iframe'); f.src = ${JSON.stringify(url)}; document.body.append(f); return true; })()`);

/** The third party's own cookies, as its frame's script reads them and as its requests carry them. */
async function thirdPartyOwnCookies(d, tp) {
  const seen = [];
  for (const n of [1, 2]) {
    d.clear();
    await embed(d, `${tp.origin}/frame?n=${n}`);
    const r = await d.waitFor((x) => x.kind === 'message' && x.origin === tp.origin && x.data?.type === 'third-party-cookie');
    seen.push(r.data.cookie);
  }
  const sent = tp.requests().filter((r) => r.path === '/frame').map((r) => r.cookie);
  return { scriptSees: seen, sent };
}

/**
 * Lets the third party ask the dashboard's origin from its frame and from a service worker of
 * its own; resolves with what the dashboard's server got from it.
 */
async function thirdPartyProbe(d, tp, via) {
  d.clear();
  await embed(d, `${tp.origin}/probe?dashboard=${encodeURIComponent(d.origin)}&via=${via}`);
  await d.waitFor((x) => x.kind === 'message' && x.origin === tp.origin && x.data?.type === 'third-party-probed' && x.data.via === via);
  // The first frame registers the worker, the second one (which it controls) asks through it.
  for (const expected of ['registered', 'asked']) {
    d.clear();
    await embed(d, `${tp.origin}/service-worker-probe?dashboard=${encodeURIComponent(d.origin)}&via=${via}`);
    const r = await d.waitFor((x) => x.kind === 'message' && x.origin === tp.origin && x.data?.type === 'third-party-service-worker');
    assert.equal(r.data.state, expected, `${tp.origin}'s service worker`);
  }
  const asked = dashboardRequests(d).filter((r) => r.path.endsWith(`/${via}`) || r.path.includes(`/${via}-`));
  return Object.fromEntries(asked.map((r) => [r.path, r.cookie]));
}

const THIRD_PARTIES = [
  { name: 'another host name', port: 48444, host: 'tracker.test', via: 'other-host' },
  { name: 'an address', port: 48446, host: '127.0.0.1', via: 'address' },
  { name: 'the host page\'s host on another port', port: 48445, host: 'localhost', via: 'localhost' },
];

describe('the dashboard\'s cookies follow its own documents and only them', { concurrency: TEST_CONCURRENCY }, () => {
  test('after a sign-in, fetch, WebSocket, EventSource, a worker, a service worker and the document itself are all authorised', async (t) => {
    await withMirvolt(t, {}, async ({ d }) => {
      await frameReady(d);
      const { documentCookie, ...answers } = await d.eval(SIGN_IN_AND_ASK);
      // The engine leaves SameSite=Lax and Strict cookies out of a cross-site frame's
      // document.cookie, though the frame's requests carry them.
      t.diagnostic(`the dashboard's document.cookie: ${JSON.stringify(documentCookie)}`);
      const authorised = { authorised: true };
      assert.deepEqual(answers, { fetched: authorised, socket: authorised, stream: authorised, worker: authorised });
      // What the server received, the socket's handshake included.
      const byPath = Object.fromEntries(dashboardRequests(d).map((r) => [r.path, r]));
      for (const p of ['/__control/whoami/dashboard-fetch', '/__control/socket/dashboard', '/__control/stream/dashboard', '/__control/whoami/dashboard-worker'])
        assert.ok(signedIn(byPath[p]?.cookie ?? ''), `${p} carried ${JSON.stringify(byPath[p])}`);
      assert.equal(byPath['/__control/socket/dashboard'].upgrade, 'websocket');

      // A service worker, which controls the frame's next document; that document's request
      // carries the session too.
      assert.equal(await d.eval(`navigator.serviceWorker.register('/__control/service-worker.js', { scope: '/' })
        .then(() => navigator.serviceWorker.ready).then(() => true)`), true);
      const before = dashboardRequests(d).length;
      d.clear();
      d.command({ do: 'reload' });
      await frameReady(d);
      const page = dashboardRequests(d).slice(before).find((r) => r.path === '/');
      assert.ok(signedIn(page.cookie), `the reloaded document carried ${JSON.stringify(page.cookie)}`);
      assert.deepEqual(await d.eval(`(async () => {
        if (!navigator.serviceWorker.controller) return 'not controlled';
        return (await fetch('/__control/through-service-worker')).json();
      })()`), authorised);
      const fromWorker = dashboardRequests(d).filter((r) => r.path === '/__control/whoami/dashboard-service-worker');
      assert.ok(fromWorker.length === 1 && signedIn(fromWorker[0].cookie), JSON.stringify(fromWorker));
    });
  });

  test('a third party the dashboard embeds keeps no cookie it can send and is sent none of the dashboard\'s', async (t) => {
    await withMirvolt(t, {}, async ({ d }) => {
      const parties = [];
      for (const p of THIRD_PARTIES) parties.push({ ...p, tp: await startThirdParty(d, p.port, p.host) });
      cleanup(t, ...parties.map((p) => p.tp));
      await frameReady(d);
      assert.deepEqual((await d.eval(SIGN_IN_AND_ASK)).fetched, { authorised: true });
      for (const { name, tp, via } of parties) {
        // Its header cookie is not stored; its script cookie may be, but never goes out.
        const own = await thirdPartyOwnCookies(d, tp);
        assert.ok(own.scriptSees.every((c) => !c.includes('tpheader')), `${name}: ${JSON.stringify(own)}`);
        assert.deepEqual(own.sent, ['', ''], `${name}: ${JSON.stringify(own)}`);
        const asked = await thirdPartyProbe(d, tp, via);
        assert.deepEqual(asked, {
          [`/__control/whoami/${via}-fetch`]: '',
          [`/__control/whoami/${via}-image`]: '',
          [`/__control/stream/${via}`]: '',
          [`/__control/socket/${via}`]: '',
          [`/__control/whoami/${via}-service-worker`]: '',
        }, name);
      }
      // The dashboard itself is still signed in.
      assert.deepEqual((await d.eval(SIGN_IN_AND_ASK)).socket, { authorised: true });
    });
  });

  test('when the rule list can be neither loaded nor stored, one line on standard error and no site under the host page keeps or sends a cookie', async (t) => {
    await withMirvolt(t, {}, async ({ s, d, m }) => {
      const tp = await startThirdParty(d, 48445, 'localhost');
      cleanup(t, tp);
      // A run with the rules: the third party's script cookie is stored (never sent).
      await frameReady(d);
      assert.deepEqual((await d.eval(SIGN_IN_AND_ASK)).fetched, { authorised: true });
      assert.deepEqual((await thirdPartyOwnCookies(d, tp)).sent, ['', '']);
      await m.stop();

      // A file where the compiled list's folder belongs: the engine can neither load nor store it.
      const filters = path.join(s.env.XDG_DATA_HOME, 'co.mirvolt.app', 'content-filters');
      fs.rmSync(filters, { recursive: true, force: true });
      fs.writeFileSync(filters, 'not a folder\n');
      d.clear();
      const again = await launchMirvolt(s, d);
      cleanup(t, again);
      await frameReady(d);
      const line = await again.waitForStderrLine(/^mirvolt: /);
      t.diagnostic(line);
      assert.match(line, /^mirvolt: no site keeps cookies in this run/);
      assert.equal(again.stderr().split('\n').filter((l) => l.startsWith('mirvolt: ')).length, 1);
      const before = tp.requests().length;
      const own = await thirdPartyOwnCookies(d, tp);
      t.diagnostic(`the third party's script reads ${JSON.stringify(own.scriptSees)}`);
      assert.ok(own.scriptSees.every((c) => !c.includes('tpheader')), JSON.stringify(own));
      assert.deepEqual(tp.requests().slice(before).map((r) => r.cookie), ['', '']);
      const asked = await thirdPartyProbe(d, tp, 'localhost');
      assert.ok(Object.values(asked).every((c) => c === ''), JSON.stringify(asked));
    });
  });
});
