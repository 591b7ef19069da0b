// A hostile dashboard floods capture requests (getUserMedia, camera and microphone) from its
// frame and from frames it makes, in the document the host page loaded, again after F5 and again
// after Alt+Home: the web content process's file descriptors must stay bounded. Its own program,
// so that whatever a flood leaves in the engine does not reach the attacks of hostile.test.mjs.
//
// Without a capture device the engine answers each call itself, never asking the shell, and
// leaves descriptors open in the web content process for each (a PulseAudio memfd and a pipe's
// two ends); what bounds them is the capture guard in every document, which asks the shell
// (core::CaptureCalls) before a call reaches the engine. The floods go one call after another,
// as a burst is held to the calls in flight anyway; each call must still get an answer.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { describe, test } from 'node:test';

import { launchMirvolt, withMirvolt } from './harness.mjs';
import { FRAME_LOAD, PROTOCOL } from './lib/expected.mjs';
import { engineProcesses } from './lib/process_tree.mjs';

// Calls per flood, one after the other, and the descriptors the web content process may gain
// over all the floods: what the calls the shell lets through cost (core::CaptureCalls: 16 that
// fail and 4 in flight, up to 6 descriptors each for a microphone), with a margin. Without the
// limit one flood alone takes some 900.
const CALLS = 300;
const SLACK = 160;
// Frames for the calls from new frames: more than the calls that may fail.
const FRAMES = 40;

const FLOOD = `(async () => {
  const names = {};
  for (let i = 0; i < ${CALLS}; i++) {
    const name = await navigator.mediaDevices.getUserMedia(i % 2 ? { video: true } : { audio: true })
      .then((s) => { s.getTracks().forEach((t) => t.stop()); return 'granted'; }, (e) => e.name);
    names[name] = (names[name] || 0) + 1;
  }
  return names;
})()`;

// The same calls from frames the page makes for the purpose (a new frame's own methods, and
// ones taken from it before its guard could have run), and through the engine's older names.
const FROM_NEW_FRAMES = `(async () => {
  const FRAMES = ${FRAMES};
  const names = {};
  const count = (name) => { names[name] = (names[name] || 0) + 1; };
  for (let i = 0; i < FRAMES; i++) {
    const f = document.createElement('iframe');
    if (i % 2) {
      // A document of the page's own in it, once it has replaced the frame's first one.
      f.srcdoc = '<p>frame';
      await new Promise((loaded) => { f.onload = loaded; document.body.append(f); });
    } else {
      document.body.append(f);
    }
    const call = f.contentWindow.navigator.mediaDevices.getUserMedia;
    await call.call(f.contentWindow.navigator.mediaDevices, { audio: true })
      .then((s) => { s.getTracks().forEach((t) => t.stop()); count('granted'); }, (e) => count(e.name));
    f.remove();
  }
  count('legacy: ' + [typeof navigator.getUserMedia, typeof navigator.webkitGetUserMedia].join(','));
  return names;
})()`;

// The descriptors of the program's one web content process, read by its process id.
function webProcessFds(m) {
  const web = engineProcesses(m.pid, 'web');
  assert.equal(web.length, 1, 'one web content process');
  return fs.readdirSync(`/proc/${web[0].pid}/fd`).length;
}

describe('hostile dashboard: capture flood', () => {
  test('a capture flood leaves the web process\u2019s descriptors bounded, also after F5 and Alt+Home', async (t) => {
    await withMirvolt(t, { launch: false }, async ({ s, d }) => {
      const m = await launchMirvolt(s, d);
      t.after(() => m.stop());
      const win = await m.waitForWindow();
      await d.waitFor(FRAME_LOAD, { timeout: 30000 });
      const before = webProcessFds(m);
      const figures = [];
      const flood = async (when) => {
        const answers = await d.eval(FLOOD);
        const total = Object.values(answers).reduce((a, b) => a + b, 0);
        assert.equal(total, CALLS, `every call answered ${when}`);
        assert.ok(answers.NotAllowedError > 0, `the calls past the limit refused ${when}: ${JSON.stringify(answers)}`);
        const fds = webProcessFds(m);
        figures.push(`${when}: ${fds} (${JSON.stringify(answers)})`);
        t.diagnostic(`capture flood ${when}: ${fds} descriptors, ${before} before the first; answers ${JSON.stringify(answers)}`);
      };
      // First from new frames, each with a document of its own: their calls count with the rest.
      const fromFrames = await d.eval(FROM_NEW_FRAMES);
      figures.push(`from new frames: ${webProcessFds(m)} (${JSON.stringify(fromFrames)})`);
      t.diagnostic(`capture calls from new frames: ${webProcessFds(m)} descriptors; answers ${JSON.stringify(fromFrames)}`);
      assert.ok(fromFrames.NotAllowedError > 0, `calls from new frames past the limit refused: ${JSON.stringify(fromFrames)}`);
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

  // The guard's handler is in the page world, so a page can take tickets by posting "start"
  // itself and never end them: they fill the calls in flight, but only for its own document.
  test('tickets a page took for itself hold nothing past its document', async (t) => {
    await withMirvolt(t, {}, async ({ s, d, m }) => {
      const win = await m.waitForWindow();
      await d.waitFor(FRAME_LOAD, { timeout: 30000 });
      const CALL = `navigator.mediaDevices.getUserMedia({ audio: true })
        .then((s) => { s.getTracks().forEach((t) => t.stop()); return 'granted'; }, (e) => e.name)`;
      // The engine's own answer, for a call the shell lets through.
      const engine = await d.eval(CALL);
      const taken = await d.eval(`(async () => {
        const handler = window.webkit.messageHandlers[${JSON.stringify(PROTOCOL.kCaptureHandler)}];
        const tickets = [];
        for (let i = 0; i < 8; i++) tickets.push(await handler.postMessage('start'));
        return tickets.filter((ticket) => typeof ticket === 'string' && ticket !== '').length;
      })()`);
      assert.ok(taken > 0, 'the page took tickets');
      assert.equal(await d.eval(CALL), 'NotAllowedError', 'every call in flight is taken');

      await s.xdotool('windowactivate', '--sync', win);
      d.clear();
      await s.xdotool('key', '--clearmodifiers', 'alt+Home');
      await d.waitFor(FRAME_LOAD, { timeout: 30000 });
      assert.notEqual(engine, 'NotAllowedError', 'the engine answers by itself');
      assert.equal(await d.eval(CALL), engine, 'the new document\'s call reaches the engine');
    });
  });
});
