// Recovery from the engine's helper processes dying under the main window: the web content
// process killed from outside brings the host page back (three times within a minute), the
// fourth time the window shows the stopped line; the network process killed is started again
// by the engine and the dashboard still loads.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { launchMirvolt, withMirvolt, cleanup, TEST_CONCURRENCY } from './harness.mjs';
import { assertOnlyHostPageLines, lineCounter } from './lib/console_lines.mjs';
import { FRAME_LOAD, LOADED, PROTOCOL, REFUSED, TRACE, themeLine } from './lib/expected.mjs';
import { freshFrameLoad } from './lib/frame_loads.mjs';
import { engineProcesses, waitGone } from './lib/process_tree.mjs';
import { greyRange, settled, webViewRect } from './lib/screen.mjs';

function onlyOne(m, kind) {
  const found = engineProcesses(m.pid, kind);
  assert.equal(found.length, 1, `one ${kind} process under the program: ${JSON.stringify(found)}`);
  return found[0].pid;
}

function traces(m, re) {
  return m.stderr().split('\n').filter((l) => re.test(l));
}

// The program with its traces on, its host page up and the page's first request refused.
async function startTraced(t, s, d) {
  const m = await launchMirvolt(s, d, { env: TRACE });
  cleanup(t, m);
  await d.waitFor(FRAME_LOAD, { timeout: 30000 });
  const lines = lineCounter(m);
  await lines.waitCount(REFUSED, 1, { timeout: 30000 });
  return { m, lines };
}

// The host page back after a restart: it frames the dashboard anew (a page not in `pages`), the
// new dashboard page gets its theme request, and the host page writes its load line again.
async function hostPageBack(d, lines, pages, loads) {
  const load = await d.waitFor((r) => FRAME_LOAD(r) && !pages.has(r.page), { timeout: 30000 });
  await d.waitFor((r) => r.kind === 'message' && r.page === load.page && r.data?.type === PROTOCOL.kRequestThemeType, { timeout: 30000 });
  await lines.waitCount(LOADED, loads + 1, { timeout: 30000 });
}

describe('recovery', { concurrency: TEST_CONCURRENCY }, () => {
  test('a killed web process brings the host page back three times in a minute, then the stopped line', async (t) => {
    await withMirvolt(t, { launch: false }, async ({ s, d }) => {
      const { m, lines } = await startTraced(t, s, d);
      const viewSize = await m.webViewSize();

      const started = Date.now();
      let webPid = onlyOne(m, 'web');
      for (let restart = 1; restart <= 3; restart++) {
        const loads = lines.count(LOADED);
        const refusals = lines.count(REFUSED);
        const pages = new Set(d.reports().filter(FRAME_LOAD).map((r) => r.page));
        process.kill(webPid, 'SIGKILL');
        await waitGone(webPid);
        await m.proc.when(() => traces(m, new RegExp(`web process crashed; reloading the host page \\(restart ${restart} of 3 within 60s\\)`)).length, { timeout: 15000, what: `restart ${restart}` });
        // The host page is back, and themes itself (its own request, refused).
        await hostPageBack(d, lines, pages, loads);
        await lines.waitCount(REFUSED, refusals + 1, { timeout: 30000 });
        const next = onlyOne(m, 'web');
        assert.notEqual(next, webPid);
        t.diagnostic(`kill ${restart}: web process ${webPid} -> ${next}, host page back after ${Date.now() - started} ms from the first kill`);
        webPid = next;
      }

      const loads = lines.count(LOADED);
      const framePagesBefore = d.reports().filter(FRAME_LOAD).length;
      process.kill(webPid, 'SIGKILL');
      await waitGone(webPid);
      await m.proc.when(() => traces(m, /web process crashed; showing the stopped page/).length, {
        timeout: 15000,
        what: () => `the stopped page (4 kills in ${Date.now() - started} ms; the limit counts 60 s)`,
      });
      await m.proc.when(() => traces(m, /stopped page shown/).length, { timeout: 15000, what: 'the stopped page on screen' });
      t.diagnostic(`kill 4 after ${Date.now() - started} ms: stopped page shown`);
      await s.screenshot('recovery-stopped-page.png');

      // The stopped page: white with one dark line of text in the middle, nothing of the
      // dashboard (whose top bar fills the top left corner), and no new load of the frame.
      const view = await webViewRect(m, viewSize);
      const corner = await settled(() => greyRange(s, { x: view.x + 4, y: view.y + 4, width: 300, height: 80 }),
        (c) => c.min === 255 && c.max === 255);
      assert.deepEqual(corner, { min: 255, max: 255 }, 'the top left corner is plain white');
      // Its load has finished; the text is painted a moment later (later still on a loaded machine).
      const band = await settled(() => greyRange(s, { x: view.x + 100, y: view.y + Math.round(view.height / 2) - 20, width: view.width - 200, height: 40 }),
        (b) => b.min < 100 && b.max === 255);
      assert.ok(band.min < 100 && band.max === 255, `a dark line of text across the middle: ${JSON.stringify(band)}`);
      assert.equal(lines.count(LOADED), loads, 'no host page any more');
      assert.equal(d.reports().filter(FRAME_LOAD).length, framePagesBefore, 'no dashboard load');
      assert.equal(traces(m, /reloading the host page/).length, 3);
      assertOnlyHostPageLines(lines);

      await m.closeByWindowManager();
      assert.deepEqual(await m.waitForExit(), { code: 0, signal: null });
      await m.stop();
    });
  });

  test('a killed web process under a dashboard page at top level brings back the host page, not that page', async (t) => {
    await withMirvolt(t, { launch: false }, async ({ s, d }) => {
      const { m, lines } = await startTraced(t, s, d);

      d.command({ do: 'eval', code: 'setTimeout(() => { top.location.href = location.origin + "/?top=crash"; }, 0); true' });
      const top = await d.waitFor((r) => r.kind === 'load' && !r.inFrame && /\?top=crash$/.test(r.href), { timeout: 30000 });
      await d.waitFor((r) => r.kind === 'control-open' && r.page === top.page, { timeout: 30000 });

      const loads = lines.count(LOADED);
      const pages = new Set(d.reports().filter(FRAME_LOAD).map((r) => r.page));
      const topLoads = d.reports().filter((r) => r.kind === 'load' && !r.inFrame).length;
      // Every web process: the one showing the dashboard page, and a previous one kept for it.
      const killed = engineProcesses(m.pid, 'web').map((p) => p.pid);
      for (const pid of killed) process.kill(pid, 'SIGKILL');
      for (const pid of killed) await waitGone(pid);
      await m.proc.when(() => traces(m, /web process crashed; reloading the host page \(restart 1 of 3/).length, { timeout: 15000, what: 'the restart' });
      await hostPageBack(d, lines, pages, loads);
      assert.equal(d.reports().filter((r) => r.kind === 'load' && !r.inFrame).length, topLoads,
        'the dashboard page that was at top level is not loaded again');
      assertOnlyHostPageLines(lines);
    });
  });

  test('a killed network process is started again and the dashboard frame still loads', async (t) => {
    await withMirvolt(t, { launch: false }, async ({ s, d }) => {
      const { m, lines } = await startTraced(t, s, d);
      const webPid = onlyOne(m, 'web');
      const networkPid = onlyOne(m, 'network');

      // The page settled: its command stream open, its theme request answered.
      const first = d.reports().find(FRAME_LOAD);
      await d.waitFor((r) => r.kind === 'answered' && r.page === first.page, { timeout: 30000 });
      const opened = await d.waitFor((r) => r.kind === 'control-open' && r.page === first.page, { timeout: 30000 });

      process.kill(networkPid, 'SIGKILL');
      await waitGone(networkPid);
      // The page's command stream died with the process and reconnects through a new one.
      await d.waitFor((r) => r.kind === 'control-open' && r.page === first.page && r.seq > opened.seq, { timeout: 60000 });
      // The frame reloads itself; the load goes through the new network process.
      const page = await freshFrameLoad(d, lines, { timeout: 60000 });
      const next = onlyOne(m, 'network');
      assert.notEqual(next, networkPid);
      const webAfter = engineProcesses(m.pid, 'web').map((p) => p.pid);
      t.diagnostic(`network process ${networkPid} -> ${next}; web process ${webPid} -> ${webAfter.join(',')}; `
        + `recovery traces: ${traces(m, /web process/).length}; fresh frame page ${page}`);
      // And the host page still answers: a website theme reaches it and its request is refused.
      const refusals = lines.count(REFUSED);
      d.command({ do: 'set-theme', theme: 'dark', post: true });
      await lines.waitCount(themeLine('dark'), 1);
      await lines.waitCount(REFUSED, refusals + 1);
      assertOnlyHostPageLines(lines);

      await m.closeByWindowManager();
      assert.deepEqual(await m.waitForExit(), { code: 0, signal: null });
      await m.stop();
    });
  });
});
