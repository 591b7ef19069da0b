// A hostile dashboard floods capture requests (getUserMedia, camera and microphone) from its
// frame, in the document the host page loaded, again after F5 and again after Alt+Home: the web
// content process's file descriptors must stay bounded. Its own program, so that whatever a
// flood leaves in the engine does not reach the attacks of hostile.test.mjs.
//
// Marked todo: on this engine a capture request for which no device exists is answered by the
// engine itself, without asking the shell, and each such call leaves descriptors open in the web
// content process (a PulseAudio memfd and a pipe's two ends); the shell's limit on grants
// (core::CaptureRequests) never sees those calls. The test stays to measure it and fails until
// the engine stops leaking or the shell gets a way to refuse such calls.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { describe, test } from 'node:test';

import { launchMirvolt, withMirvolt } from './harness.mjs';
import { FRAME_LOAD } from './lib/expected.mjs';
import { engineProcesses } from './lib/process_tree.mjs';

// Calls per flood, one after the other, and the descriptors the web content process may gain
// over the three floods: a handful of grants' worth per document, nothing per call.
const CALLS = 300;
const SLACK = 96;

const FLOOD = `(async () => {
  const names = {};
  for (let i = 0; i < ${CALLS}; i++) {
    const name = await navigator.mediaDevices.getUserMedia(i % 2 ? { video: true } : { audio: true })
      .then((s) => { s.getTracks().forEach((t) => t.stop()); return 'granted'; }, (e) => e.name);
    names[name] = (names[name] || 0) + 1;
  }
  return names;
})()`;

// The descriptors of the program's one web content process, read by its process id.
function webProcessFds(m) {
  const web = engineProcesses(m.pid, 'web');
  assert.equal(web.length, 1, 'one web content process');
  return fs.readdirSync(`/proc/${web[0].pid}/fd`).length;
}

describe('hostile dashboard: capture flood', () => {
  test('a capture flood leaves the web process\u2019s descriptors bounded, also after F5 and Alt+Home', {
    todo: 'the engine answers device-less capture requests without asking the shell, and leaks descriptors for each',
  }, async (t) => {
    await withMirvolt(t, { launch: false }, async ({ s, d }) => {
      const m = await launchMirvolt(s, d);
      t.after(() => m.stop());
      const win = await m.waitForWindow();
      await d.waitFor(FRAME_LOAD, { timeout: 30000 });
      const before = webProcessFds(m);
      const figures = [];
      const flood = async (when) => {
        const answers = await d.eval(FLOOD);
        const fds = webProcessFds(m);
        figures.push(`${when}: ${fds} (${JSON.stringify(answers)})`);
        t.diagnostic(`capture flood ${when}: ${fds} descriptors, ${before} before the first; answers ${JSON.stringify(answers)}`);
      };
      await flood('in the first document');
      for (const key of ['F5', 'alt+Home']) {
        await s.xdotool('windowactivate', '--sync', win);
        d.clear();
        await s.xdotool('key', '--clearmodifiers', key);
        await d.waitFor(FRAME_LOAD, { timeout: 30000 });
        await flood(`after ${key}`);
      }
      assert.ok(webProcessFds(m) <= before + SLACK,
        `descriptors of the web content process at most ${before + SLACK}: ${figures.join('; ')}`);
    });
  });
});
