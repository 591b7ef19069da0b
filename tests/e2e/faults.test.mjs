// A dashboard that fails: nothing listening on its port, a certificate the system does not
// trust, a page answered 10 s late, a connection dropped halfway through the page. In each case
// the window and the host page come up and theme themselves, nothing gets past the certificate
// check, the host page shows no message of its own (the window's own notice, tested in
// notices.test.mjs, names the cause), and the program exits with status 0 when its window is
// closed.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { cleanup, launchMirvolt, withMirvolt, TEST_CONCURRENCY } from './harness.mjs';
import { assertOnlyHostPageLines, lineCounter } from './lib/console_lines.mjs';
import { FRAME_LOAD, LOADED, REFUSED, themeLine } from './lib/expected.mjs';
import { settled, webViewRect } from './lib/screen.mjs';

const SYSTEM_BUNDLE = '/etc/ssl/certs/ca-certificates.crt';

/** The server's own events in test mode (requests, failed TLS handshakes), parsed. */
function serverEvents(d, kind) {
  const out = [];
  for (const line of d.proc.lines) {
    if (!line.includes(`"event":"${kind}"`)) continue;
    try {
      out.push(JSON.parse(line));
    } catch {
      // not one of the server's lines
    }
  }
  return out;
}

const pageRequests = (d) => serverEvents(d, 'request').filter((r) => r.method === 'GET' && r.path === '/');

/** Themed: the host page's own window-theme request has been made (and refused). */
async function hostPageThemed(m, lines) {
  await m.waitForWindow({ timeout: 30000 });
  await lines.waitCount(REFUSED, 1, { timeout: 30000 });
}

/**
 * The uncovered host page background at the middle of the web view, once the page has painted
 * it (the theme line comes before the first paint): the colour expected, or the last one seen.
 */
async function middlePixel(s, m, expected, timeout = 15000) {
  const view = await webViewRect(m, { width: 1200, height: 800 });
  return settled(() => s.pixel(view.x + view.width / 2, view.y + view.height / 2), (p) => p === expected, { timeout });
}

async function closeWithStatusZero(m) {
  await m.closeByWindowManager();
  assert.deepEqual(await m.waitForExit({ timeout: 20000 }), { code: 0, signal: null });
  // The engine's helper processes may outlive the program by a moment: gone before the
  // session's folders are.
  await m.stop();
}

describe('dashboard faults', { concurrency: TEST_CONCURRENCY }, () => {
  test('nothing listening on the dashboard\u2019s port: the host page themes itself, the cause goes to standard error', async (t) => {
    // The server listens on another port; the dashboard's host name resolves, its port refuses.
    await withMirvolt(t, { theme: 'dark', dashboard: { port: 48999 }, launch: false }, async ({ s, d }) => {
      const m = await launchMirvolt(s, d);
      cleanup(t, m);
      const lines = lineCounter(m);
      await hostPageThemed(m, lines);
      // The frame paints nothing: the host page's dark background shows through.
      const pixel = await middlePixel(s, m, '#1e1e1e');
      assert.equal(pixel, '#1e1e1e');
      assert.deepEqual(serverEvents(d, 'request'), []);
      // The window tries again by itself, loading the host page anew: one theme request a load.
      await m.proc.when(() => m.stderr().includes('Mirvolt cannot reach dashboard.test: nothing answers on port 48443.\n'),
        { timeout: 30000, what: 'the cause on standard error' });
      assertOnlyHostPageLines(lines);
      t.diagnostic(`refused connection: lines ${JSON.stringify(m.stdoutLines())}, background ${pixel}`);
      await closeWithStatusZero(m);
    });
  });

  test('a certificate the system does not trust: the frame never loads the dashboard', async (t) => {
    await withMirvolt(t, { theme: 'dark', launch: false }, async ({ s, d }) => {
      // The system's own bundle over itself: the test CA that signed the dashboard is not in it.
      const m = await launchMirvolt(s, { ...d, caBundle: SYSTEM_BUNDLE });
      cleanup(t, m);
      const lines = lineCounter(m);
      await hostPageThemed(m, lines);
      // The engine refuses the handshake; the server sees the connection go.
      await d.proc.when(() => serverEvents(d, 'tls-error').length > 0, { timeout: 30000, what: 'a failed TLS handshake' });
      const pixel = await middlePixel(s, m, '#1e1e1e');
      assert.deepEqual(serverEvents(d, 'request'), [], 'no request got past the certificate check');
      assert.deepEqual(d.reports(), [], 'no dashboard page ran');
      assert.equal(pixel, '#1e1e1e');
      assert.equal(lines.count(REFUSED), 1);
      assertOnlyHostPageLines(lines);
      t.diagnostic(`untrusted certificate: ${serverEvents(d, 'tls-error').length} failed handshake(s), lines ${JSON.stringify(m.stdoutLines())}`);
      await closeWithStatusZero(m);
    });
  });

  test('a dashboard that answers after 10 s: themed at once, framed once it answers, asked once', async (t) => {
    await withMirvolt(t, { launch: false }, async ({ s, d }) => {
      await d.configure({ delay: 10000 });
      const m = await launchMirvolt(s, d);
      cleanup(t, m);
      const lines = lineCounter(m);
      await hostPageThemed(m, lines);
      // Themed before the dashboard has answered at all.
      assert.deepEqual(d.reports().filter(FRAME_LOAD), []);
      assert.equal(lines.count(LOADED), 0);
      const load = await d.waitFor(FRAME_LOAD, { timeout: 40000 });
      await d.waitFor((r) => r.kind === 'answered' && r.page === load.page, { timeout: 20000 });
      await lines.waitCount(themeLine('light'), 1);
      await lines.waitCount(REFUSED, 2);
      assert.equal(pageRequests(d).length, 1, 'the page was asked for once');
      assert.equal(lines.count(LOADED), 1);
      assertOnlyHostPageLines(lines);
      t.diagnostic(`late dashboard: lines ${JSON.stringify(m.stdoutLines())}`);
      await closeWithStatusZero(m);
    });
  });

  test('a connection dropped halfway through the page: the host page stays as it is and retries nothing', async (t) => {
    await withMirvolt(t, { launch: false }, async ({ s, d }) => {
      await d.configure({ drop: true });
      const m = await launchMirvolt(s, d);
      cleanup(t, m);
      const lines = lineCounter(m);
      await hostPageThemed(m, lines);
      await d.proc.when(() => pageRequests(d).length > 0, { timeout: 30000, what: 'the page request' });
      // The engine shows what came; the half document's scripts may run and answer the host
      // page's theme request, which is then handled as any other.
      await lines.when(() => lines.count(LOADED) > 0, { timeout: 30000, what: 'the frame\u2019s load' });
      const load = d.reports().find(FRAME_LOAD);
      if (load) await d.waitFor((r) => r.kind === 'control-open' && r.page === load.page);
      assert.equal(pageRequests(d).length, 1, 'no retry');
      assert.equal(lines.count(LOADED), 1);
      assertOnlyHostPageLines(lines);
      t.diagnostic(`dropped page: ${pageRequests(d).length} page request, lines ${JSON.stringify(m.stdoutLines())}`);
      await closeWithStatusZero(m);
    });
  });
});
