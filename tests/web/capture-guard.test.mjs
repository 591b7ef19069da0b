// The capture guard (src/core/page_scripts/js/capture_guard.js, as the build filled it in), in
// Chromium. A stand-in for the shell's handler with replies answers "start" as the test says,
// and a stand-in engine method, put in place before the guard runs, answers the calls that get
// through. Each case is one call: what the shell answers, what the engine does, what the page
// did first; then what the call gave the page and what the shell was told.

import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { PAGE_SCRIPTS_DIR, PROTOCOL, launchBrowser, openBlankPage } from './harness.mjs';

const PAGE = 'http://mirvolt.localhost/';

// Before the guard: the stand-in handler (its answer to "start" is window.__ticket) and the
// stand-in engine (it resolves or rejects as window.__engine says, and counts its calls).
function standIns(name) {
  window.__told = [];
  window.__ticket = null;
  window.__engine = 'grants';
  window.__engineCalls = 0;
  window.webkit = {
    messageHandlers: {
      [name]: {
        postMessage(body) {
          window.__told.push(body);
          return Promise.resolve(body === 'start' ? window.__ticket : null);
        },
      },
    },
  };
  MediaDevices.prototype.getUserMedia = function () {
    window.__engineCalls += 1;
    return window.__engine === 'grants'
      ? Promise.resolve({ stream: true })
      : Promise.reject(new DOMException('no device', 'NotFoundError'));
  };
  MediaDevices.prototype.getDisplayMedia = MediaDevices.prototype.getUserMedia;
}

// Page scripts that try to get past the guard once it has run.
const TAMPERING = {
  none: '',
  // Everything the guard uses, replaced so that a call would seem admitted.
  builtins: `
    const post = window.webkit.messageHandlers['${PROTOCOL.kCaptureHandler}'];
    post.postMessage = () => Promise.resolve('forged');
    Promise.prototype.then = function (ok) { ok('forged'); return this; };
    Reflect.apply = (f, self, args) => f.apply(self, args);
    window.DOMException = function () {};`,
  // The guarded method itself, replaced or deleted.
  method: `
    try { MediaDevices.prototype.getUserMedia = function () { window.__engineCalls += 100; return Promise.resolve('bypassed'); }; } catch {}
    try { delete MediaDevices.prototype.getUserMedia; } catch {}
    try { Object.defineProperty(MediaDevices.prototype, 'getUserMedia', { value: () => 'bypassed' }); } catch {}`,
};

let browser;
let guard;

before(async () => {
  guard = await readFile(path.join(PAGE_SCRIPTS_DIR, 'capture_guard.js'), 'utf8');
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
});

async function openPage() {
  return openBlankPage(browser, PAGE, [[standIns, PROTOCOL.kCaptureHandler], guard]);
}

const CASES = [
  { name: 'the shell refuses: refused at once, the engine never asked', ticket: null, engine: 'grants', tampering: 'none',
    outcome: 'rejected NotAllowedError', engineCalls: 0, told: ['start'] },
  { name: 'admitted and granted: the stream, and the shell told under its ticket', ticket: 't1', engine: 'grants', tampering: 'none',
    outcome: 'resolved', engineCalls: 1, told: ['start', 'granted t1'] },
  { name: 'admitted and failed in the engine: its error, and the shell told', ticket: 't2', engine: 'fails', tampering: 'none',
    outcome: 'rejected NotFoundError', engineCalls: 1, told: ['start', 'failed t2'] },
  // An empty ticket is none.
  { name: 'the shell answers an empty ticket: refused at once', ticket: '', engine: 'grants', tampering: 'none',
    outcome: 'rejected NotAllowedError', engineCalls: 0, told: ['start'] },
  // A screen capture asks the shell as a camera or microphone does.
  { name: 'a screen capture the shell refuses: refused at once', method: 'getDisplayMedia', ticket: null, engine: 'grants', tampering: 'none',
    outcome: 'rejected NotAllowedError', engineCalls: 0, told: ['start'] },
  { name: 'a screen capture admitted and granted: the shell told under its ticket', method: 'getDisplayMedia', ticket: 't3', engine: 'grants', tampering: 'none',
    outcome: 'resolved', engineCalls: 1, told: ['start', 'granted t3'] },
  { name: 'builtins replaced after the guard: the shell still asked, its refusal stands', ticket: null, engine: 'grants', tampering: 'builtins',
    outcome: 'rejected NotAllowedError', engineCalls: 0, told: ['start'] },
  { name: 'the guarded method replaced or deleted: still the guard', ticket: null, engine: 'grants', tampering: 'method',
    outcome: 'rejected NotAllowedError', engineCalls: 0, told: ['start'] },
];

describe('the capture guard', () => {
  for (const c of CASES) {
    test(c.name, async () => {
      const { page, close } = await openPage();
      try {
        const result = await page.evaluate(async ({ method, ticket, engine, tampering }) => {
          window.__ticket = ticket;
          window.__engine = engine;
          // The test's own way to watch the call, taken before the page tampers with it.
          const then = Promise.prototype.then;
          const wait = () => new Promise((resolve) => setTimeout(resolve, 0));
          // The tampering page's own script, run as a page script would be.
          (0, eval)(tampering);
          const outcome = await new Promise((settle) => {
            then.call(navigator.mediaDevices[method]({ audio: true }),
              () => settle('resolved'), (e) => settle(`rejected ${e && e.name}`));
          });
          // The end is told after the call settles.
          await wait();
          return { outcome, engineCalls: window.__engineCalls, told: window.__told };
        }, { method: c.method ?? 'getUserMedia', ticket: c.ticket, engine: c.engine, tampering: TAMPERING[c.tampering] });
        assert.deepEqual(result, { outcome: c.outcome, engineCalls: c.engineCalls, told: c.told });
      } finally {
        await close();
      }
    });
  }
});
