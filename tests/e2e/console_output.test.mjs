// Standard output that nobody reads: the host page's console lines wait in a bounded queue while
// the window goes on answering. The reader here is the test's own pipe, paused for 10 s while
// the dashboard posts theme messages (each one gives the host page's lines for the theme and its
// refused request).
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { withMirvolt } from './harness.mjs';
import { FRAME_LOAD, LOADED, REFUSED, assertOnlyHostPageLines, currentPage, evalOn, lineCounter } from './hardening.mjs';

const STALL_MS = 10000;
const delay = (ms) => new Promise((r) => setTimeout(r, ms));
const DROPPED = /^mirvolt: (\d+) console lines? (was|were) dropped while standard output was not being read$/m;

// Posts n theme-change messages to the host page from the dashboard frame.
function post(d, n) {
  return evalOn(d, currentPage(d), `(() => {
    for (let i = 0; i < ${n}; i++) parent.postMessage({ type: 'theme-change', theme: i % 2 ? 'light' : 'dark' }, '*');
    return true;
  })()`);
}

// The window's event loop answers: a new window size reaches the dashboard frame only through
// the program's own loop (the web view is resized there).
async function loopAnswers(s, d, m, width) {
  await evalOn(d, currentPage(d), `(window.__resized = new Promise((r) => addEventListener('resize', () => r(innerWidth), { once: true })), true)`);
  await s.xdotool('windowsize', await m.waitForWindow(), String(width), '700');
  return evalOn(d, currentPage(d), 'window.__resized');
}

describe('standard output nobody reads', { concurrency: false }, () => {
  test('the window keeps answering, every line below the bound arrives afterwards, past it the loss is counted, and a close is handled', async (t) => {
    await withMirvolt(t, {}, async ({ s, d, m }) => {
      await d.waitFor(FRAME_LOAD, { timeout: 20000 });
      const lines = lineCounter(m);
      await lines.waitCount(REFUSED, 1, { timeout: 20000 });
      const reader = m.proc.child.stdout;

      // Below the bound: 2,000 messages, some 250 kB of lines, more than a pipe holds.
      const before = { total: lines.total(), refused: lines.count(REFUSED) };
      reader.pause();
      const stalled = Date.now();
      await post(d, 2000);
      const width = await loopAnswers(s, d, m, 1000);
      assert.ok(width > 0);
      const answeredMs = Date.now() - stalled;
      await delay(Math.max(0, STALL_MS - (Date.now() - stalled)));
      reader.resume();
      await lines.waitCount(REFUSED, before.refused + 2000, { timeout: 60000 });
      const perMessage = (lines.total() - before.total) / 2000;
      assert.doesNotMatch(m.stderr(), DROPPED);
      assertOnlyHostPageLines(lines);

      // Past the bound: 20,000 messages while nobody reads. What arrives and what was counted
      // as dropped add up to every line the host page wrote.
      const past = { total: lines.total(), refused: lines.count(REFUSED) };
      reader.pause();
      await post(d, 20000);
      // Still answering with the queue full.
      await loopAnswers(s, d, m, 1100);
      reader.resume();
      const report = await m.proc.when(() => m.stderr().match(DROPPED), { timeout: 120000, what: 'the dropped-lines report' });
      // The report comes once the queue has drained; lines of messages still on their way
      // come after it.
      await lines.when(() => lines.total() - past.total + Number(report[1]) >= 20000 * perMessage, { timeout: 60000, what: 'the queued lines' });
      assert.equal(lines.total() - past.total + Number(report[1]), 20000 * perMessage);
      assertOnlyHostPageLines(lines);

      // A close while the reader is stopped again.
      reader.pause();
      await post(d, 2000);
      const closing = Date.now();
      await m.closeByWindowManager();
      const exit = await m.waitForExit({ timeout: 10000 });
      const closeMs = Date.now() - closing;
      reader.resume();
      assert.deepEqual(exit, { code: 0, signal: null });
      t.diagnostic(`stalled reader: the loop answered ${answeredMs} ms into the stall; ${perMessage} lines a message; `
        + `past the bound ${report[1]} of ${20000 * perMessage} lines dropped; closed in ${closeMs} ms with the reader stopped; ${lines.count(LOADED)} load line(s)`);
    });
  });
});
