// Standard output that nobody reads: the host page's console lines wait in a bounded queue while
// the window goes on answering. The reader here is the test's own pipe, paused for 10 s while
// the dashboard posts theme messages (each one gives the host page's lines for the theme and its
// refused request).
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { withMirvolt } from './harness.mjs';
import { assertOnlyHostPageLines, lineCounter } from './lib/console_lines.mjs';
import { FRAME_LOAD, LOADED, PROTOCOL, REFUSED } from './lib/expected.mjs';
import { currentPage, evalOn } from './lib/frame_loads.mjs';
import { delay } from './lib/process.mjs';

const STALL_MS = 10000;
const DROPPED = /^mirvolt: (\d+) console lines? (was|were) dropped while standard output was not being read$/gm;

// Every line reported as dropped so far: the queue may fill and drain more than once.
const droppedSoFar = (m) => [...m.stderr().matchAll(DROPPED)].reduce((sum, r) => sum + Number(r[1]), 0);

// Posts n theme-change messages to the host page from the dashboard frame.
function post(d, n) {
  return evalOn(d, currentPage(d), `(() => {
    for (let i = 0; i < ${n}; i++) parent.postMessage({ type: ${JSON.stringify(PROTOCOL.kThemeChangeType)}, theme: i % 2 ? 'light' : 'dark' }, '*');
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
      const load = await d.waitFor(FRAME_LOAD, { timeout: 20000 });
      const lines = lineCounter(m);
      // Settled before counting: the host page's own request refused, and the dashboard's answer
      // to the frame's first theme request (a theme line and its refusal) arrived; on a slow
      // machine that answer can otherwise land among the counted lines.
      await d.waitFor((r) => r.kind === 'answered' && r.page === load.page, { timeout: 20000 });
      await lines.when(() => lines.themes() >= 1 && lines.count(REFUSED) >= 2, { timeout: 20000, what: 'the first theme line and both refusals' });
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
      assert.equal(perMessage, 2, 'a theme line and its refusal for each message');
      assert.equal(droppedSoFar(m), 0);
      assertOnlyHostPageLines(lines);

      // Past the bound: 20,000 messages while nobody reads, some 2.4 MB of lines. How many of
      // them the host page has written before the reader resumes depends on the machine, so
      // what is checked is that what arrives and what is reported as dropped add up to every
      // line the host page wrote (the report comes once the queue has drained).
      const past = { total: lines.total() };
      const expected = 20000 * perMessage;
      reader.pause();
      const stalledAgain = Date.now();
      await post(d, 20000);
      // Still answering, with the queue filling up; the reader stays stopped for the whole stall.
      await loopAnswers(s, d, m, 1100);
      await delay(Math.max(0, STALL_MS - (Date.now() - stalledAgain)));
      reader.resume();
      const dropped = () => droppedSoFar(m);
      await lines.when(() => lines.total() - past.total + dropped() >= expected, { timeout: 120000, what: 'every line written or counted' });
      assert.equal(lines.total() - past.total + dropped(), expected);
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
        + `past the bound ${dropped()} of ${expected} lines dropped and counted; closed in ${closeMs} ms with the reader stopped; ${lines.count(LOADED)} load line(s)`);
    });
  });
});
