// Standard error that nobody reads, under a flood of the engine's own lines: on a machine without
// a camera each getUserMedia() call makes the web process write to the standard error it has
// from the program. The reader here is the test's own pipe, paused for the whole flood; the
// dashboard and the host page must go on answering, and what reaches standard error once the
// reader is back must be the engine's lines counted rather than repeated.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { withMirvolt } from './harness.mjs';
import { lineCounter } from './lib/console_lines.mjs';
import { FRAME_LOAD } from './lib/expected.mjs';
import { freshFrameLoad, evalOn } from './lib/frame_loads.mjs';

const FLOOD_MS = 3000;
const REPEATED = /^mirvolt: repeated (\d+) more times?: /gm;
const DROPPED = /^mirvolt: (\d+) lines? of standard error (was|were) dropped (over its budget|while it was not being read)$/gm;

// Capture requests, two at a time, for FLOOD_MS by the page's own clock; resolves with how many
// were made and the names of their outcomes.
const FLOOD = `(async () => {
  const end = performance.now() + ${FLOOD_MS};
  const outcomes = new Set();
  let calls = 0;
  while (performance.now() < end) {
    const asked = [{ video: true }, { audio: true }].map((c) => navigator.mediaDevices.getUserMedia(c)
      .then((s) => { s.getTracks().forEach((t) => t.stop()); return 'granted'; }, (e) => e.name));
    for (const outcome of await Promise.all(asked)) outcomes.add(outcome);
    calls += asked.length;
  }
  return { calls, outcomes: [...outcomes] };
})()`;

const sum = (text, re) => [...text.matchAll(re)].reduce((total, r) => total + Number(r[1]), 0);

describe('standard error nobody reads', { concurrency: false }, () => {
  test('a capture flood with the reader stopped holds up neither page, and its lines are counted rather than repeated', async (t) => {
    await withMirvolt(t, {}, async ({ d, m }) => {
      const load = await d.waitFor(FRAME_LOAD, { timeout: 20000 });
      const lines = lineCounter(m);
      await d.waitFor((r) => r.kind === 'answered' && r.page === load.page, { timeout: 20000 });
      const reader = m.proc.child.stderr;
      const from = m.stderr().length;

      reader.pause();
      const flood = await evalOn(d, load.page, FLOOD, { timeout: 60000 });
      // Still with nobody reading: the dashboard reloads, the host page logs the load and answers
      // the fresh page's theme request, and the page runs code.
      await freshFrameLoad(d, lines, { timeout: 60000 });
      reader.resume();

      // The counts of the flood's lines come once a second, so one is on its way by now.
      await m.proc.when(() => sum(m.stderr().slice(from), REPEATED) > 0, { timeout: 30000, what: 'a count of repeated lines' });
      const written = m.stderr().slice(from);
      const shown = written.split('\n').filter(Boolean);
      const repeats = sum(written, REPEATED);
      const dropped = sum(written, DROPPED);
      t.diagnostic(`${flood.calls} capture calls (${flood.outcomes.join(', ')}); ${written.length} bytes on standard error `
        + `in ${shown.length} lines, ${repeats} repeats counted, ${dropped} lines dropped; first lines: ${JSON.stringify(shown.slice(0, 4))}`);
      assert.ok(flood.calls > 0);
      assert.ok(!flood.outcomes.includes('granted'), 'no capture device in the test session');
      // Each line of the flood is shown at most once a second (then counted): far fewer lines
      // than the calls made them.
      assert.ok(shown.length < flood.calls, `${shown.length} lines shown for ${flood.calls} calls`);
      assert.equal(m.proc.exit, null, 'the program is still running');
    });
  });
});
