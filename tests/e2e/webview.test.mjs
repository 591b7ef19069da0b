// What the web view does when the framed dashboard asks for something: capture, new windows,
// dialogs, downloads, navigation, focus, media and drag and drop. Each test drives the real
// dashboard frame through the sample dashboard's eval command.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';

import { cleanup, launchMirvolt, withMirvolt, TEST_CONCURRENCY } from './harness.mjs';
import { FRAME_LOAD, PROTOCOL, TRACE } from './lib/expected.mjs';
import { entriesBelow } from './lib/files.mjs';
import { evalOn } from './lib/frame_loads.mjs';
import { engineProcesses } from './lib/process_tree.mjs';
import { startThirdParty } from './third_party.mjs';

const TOP_LOAD = (r) => r.kind === 'load' && !r.inFrame;

// Navigates the top level from the frame and waits until the new top-level dashboard page
// takes commands.
async function navigateTop(d, query) {
  d.clear();
  // The frame unloads before it can answer, so no eval result is awaited.
  d.command({ do: 'eval', code: `top.location.href = location.origin + '/?top=${query}'; true` });
  const load = await d.waitFor(TOP_LOAD, { timeout: 20000 });
  await d.waitFor((r) => r.kind === 'control-open' && r.page === load.page);
  return load;
}

// Files a download would leave: anywhere under the session's home (the download folder
// included) and in the working directory.
function filesNamed(prefix, dirs) {
  return dirs.flatMap((dir) => entriesBelow(dir).filter((e) => e.dirent.name.startsWith(prefix)).map((e) => e.path));
}

async function topLevelWindows(s, m) {
  const out = await s.run('xdotool', ['search', '--all', '--onlyvisible', '--pid', String(m.pid), '--name', '.']);
  return out.stdout.split('\n').filter(Boolean);
}

// Capture: the answer the engine gives once it has asked the shell. Without a device the call
// fails either way, so the error's name tells a grant (NotFoundError/NotReadableError: no
// device) from a refusal (NotAllowedError).
const CAPTURE = `Promise.all([{ video: true }, { audio: true }].map((c) =>
  navigator.mediaDevices.getUserMedia(c).then((s) => { s.getTracks().forEach((t) => t.stop()); return 'granted'; },
    (e) => e.name)))`;

describe('web view behaviour towards the dashboard', { concurrency: TEST_CONCURRENCY }, () => {
  test('camera and microphone are not refused in the frame, and no capture grant outlives the host page', async (t) => {
    await withMirvolt(t, { launch: false }, async ({ s, d }) => {
      const m = await launchMirvolt(s, d, { env: TRACE });
      cleanup(t, m);
      await d.waitFor(FRAME_LOAD, { timeout: 20000 });
      const inFrame = await d.eval(CAPTURE);
      for (const name of inFrame) assert.notEqual(name, 'NotAllowedError', `in the frame: ${inFrame}`);
      await d.eval('navigator.mediaDevices.enumerateDevices().then((l) => l.length)');

      const top = await navigateTop(d, 'capture');
      assert.match(top.href, /\?top=capture$/);
      const afterNavigation = await d.eval(CAPTURE);
      for (const name of afterNavigation) assert.notEqual(name, 'granted');
      await d.eval('navigator.mediaDevices.enumerateDevices().then((l) => l.length)');
      // Every answer the shell gave: grants only under the host page, refusals elsewhere. (With
      // no capture device in the test session the engine may answer without asking the shell;
      // the decision itself is covered by the unit tests' permission table.)
      for (const line of m.stderr().split('\n').filter((l) => /^mirvolt: permission /.test(l))) {
        if (/ allowed /.test(line)) assert.match(line, / under mirvolt:\/\/localhost$/);
        else assert.match(line, / denied under https:/);
      }
    });
  });

  test('with capture devices, the frame gets its tracks and a dashboard leaving for the host page gets none', async (t) => {
    // The engine's mock camera and microphone (a switch of test builds only), so that every
    // capture request reaches the shell's permission handler and a grant shows as tracks.
    await withMirvolt(t, { launch: false }, async ({ s, d }) => {
      const m = await launchMirvolt(s, d, { env: { ...TRACE, MIRVOLT_TEST_MOCK_CAPTURE: '1' } });
      cleanup(t, m);
      await d.waitFor(FRAME_LOAD, { timeout: 20000 });
      assert.deepEqual(await d.eval(CAPTURE), ['granted', 'granted']);

      // The dashboard, now the top-level document, heads back to the host page and asks for the
      // camera in the same task: the document asking is the dashboard's, whatever address the
      // view is going to.
      const top = await navigateTop(d, 'leaving');
      const known = new Set(d.reports().filter(FRAME_LOAD).map((r) => r.page));
      const permissionLines = () => m.stderr().split('\n').filter((l) => /^mirvolt: permission /.test(l));
      const linesBefore = permissionLines().length;
      const id = d.command({ do: 'eval', code: `(() => {
        location.href = 'mirvolt://localhost/';
        return navigator.mediaDevices.getUserMedia({ video: true })
          .then((s) => { s.getTracks().forEach((t) => t.stop()); return 'granted'; }, (e) => e.name);
      })()` });
      // The host page is back. The leaving page's answer comes back unless the page went first
      // (on a slow machine the navigation can win); when it came, it is a refusal, and either
      // way the shell granted nothing while the dashboard's document was the one asking.
      const back = await d.waitFor((r) => FRAME_LOAD(r) && !known.has(r.page), { timeout: 20000 });
      const outcome = d.reports().find((r) => r.kind === 'eval-result' && r.id === id && r.page === top.page);
      // A refusal either way: the shell's (NotAllowedError), or, since the capture guard asks the
      // shell before the engine sees the call, the engine's own for a document already on its
      // way out (TypeError). Never a grant.
      if (outcome) assert.ok(['NotAllowedError', 'TypeError'].includes(outcome.value), `refused: ${outcome.value}`);
      const granted = permissionLines().slice(linesBefore).filter((l) => / allowed /.test(l));
      assert.deepEqual(granted, [], 'nothing granted to the leaving dashboard');
      t.diagnostic(outcome ? 'the leaving page reported its refusal' : 'the leaving page went before its answer came back');

      // Its frame gets the devices again.
      assert.deepEqual(await evalOn(d, back.page, CAPTURE), ['granted', 'granted']);
    });
  });

  test('window.open and a target=_blank link open nothing, and the frame stays on its page', async (t) => {
    await withMirvolt(t, {}, async ({ s, d, m }) => {
      const frame = await d.waitFor(FRAME_LOAD, { timeout: 20000 });
      const opened = await d.eval(`(() => {
        const w = window.open(location.origin + '/?popup=open', '_blank');
        const a = document.createElement('a');
        a.href = location.origin + '/?popup=link';
        a.target = '_blank';
        a.textContent = 'new tab';
        document.body.append(a);
        a.click();
        const f = document.createElement('form');
        f.action = location.origin + '/';
        f.target = '_blank';
        f.innerHTML = '<input name="popup" value="form">';
        document.body.append(f);
        f.submit();
        return w === null;
      })()`);
      assert.equal(opened, true, 'window.open returns null');
      // A marker load after the attempts: a popup, had one opened, would have loaded by now.
      await d.eval(`new Promise((res) => { const f = document.createElement('iframe'); f.onload = () => res(true); f.src = location.origin + '/?marker=1'; document.body.append(f); })`);
      await d.waitFor((r) => r.kind === 'load' && /\?marker=1$/.test(r.href));
      assert.deepEqual(d.reports().filter((r) => r.kind === 'load' && /popup=/.test(r.href)), []);
      // Asked of the dashboard frame's own page: the marker is a dashboard page too.
      assert.equal(await evalOn(d, frame.page, 'location.hash + "|" + (window.top !== window)'), `${PROTOCOL.kFrameFragment}|true`);
      assert.equal((await topLevelWindows(s, m)).length, 1);
    });
  });

  test('alert returns at once, confirm returns false and prompt returns null, with nothing shown', async (t) => {
    await withMirvolt(t, {}, async ({ s, d, m }) => {
      await d.waitFor(FRAME_LOAD, { timeout: 20000 });
      // A dialog that showed would block the frame, and this eval would never answer.
      const answers = await d.eval(`[alert('a'), confirm('c'), prompt('p', 'default')]`);
      assert.deepEqual(answers, [null, false, null]);
      assert.equal((await topLevelWindows(s, m)).length, 1);
    });
  });

  test('a download link, a blob of an unknown type and an attachment write no file and open no dialog', async (t) => {
    await withMirvolt(t, {}, async ({ s, d, m }) => {
      const tp = await startThirdParty(d);
      cleanup(t, tp);
      const frame = await d.waitFor(FRAME_LOAD, { timeout: 20000 });
      await evalOn(d, frame.page, `(() => {
        const a = document.createElement('a');
        a.href = URL.createObjectURL(new Blob(['blob body'], { type: 'text/plain' }));
        a.download = 'mirvolt-dl-link.txt';
        document.body.append(a);
        a.click();
        const b = document.createElement('iframe');
        b.src = URL.createObjectURL(new Blob([new Uint8Array([1, 2, 3])], { type: 'application/x-mirvolt-unknown' }));
        document.body.append(b);
        for (const p of ['attachment', 'binary']) {
          const f = document.createElement('iframe');
          f.src = ${JSON.stringify(tp.origin)} + '/' + p;
          document.body.append(f);
        }
        return true;
      })()`);
      // The responses that would download have been answered; then let the engine finish.
      await evalOn(d, frame.page, `new Promise((res) => { const f = document.createElement('iframe'); f.onload = () => res(true); f.src = location.origin + '/?marker=1'; document.body.append(f); })`);
      const seen = () => tp.requests().map((r) => r.path);
      assert.ok(seen().includes('/attachment') && seen().includes('/binary'), `requests: ${seen()}`);
      assert.deepEqual(filesNamed('mirvolt-dl-', [s.env.HOME, process.cwd()]), []);
      assert.deepEqual(filesNamed('', [path.join(s.env.HOME, 'Downloads')]), []);
      assert.equal((await topLevelWindows(s, m)).length, 1, 'no save dialog');
      // The frame's own page, not the marker page inside it.
      assert.equal(await evalOn(d, frame.page, 'location.hash'), PROTOCOL.kFrameFragment);
    });
  });

  test('a top-level navigation started by the dashboard replaces the host page', async (t) => {
    await withMirvolt(t, {}, async ({ d, m }) => {
      await d.waitFor(FRAME_LOAD, { timeout: 20000 });
      // The dashboard reports its load with window.top === window: the host page is gone.
      const top = await navigateTop(d, 'replaced');
      assert.equal(top.href, `${d.origin}/?top=replaced`);
      // The window's title is the product's, not the title of the document it shows.
      assert.equal(await evalOn(d, top.page, 'document.title'), 'Operations dashboard');
      assert.equal(await m.title(), 'Mirvolt');
    });
  });

  test('a page reached by a top-level navigation cannot take full screen or lock the pointer', async (t) => {
    await withMirvolt(t, {}, async ({ s, d, m }) => {
      await d.waitFor(FRAME_LOAD, { timeout: 20000 });
      const top = await navigateTop(d, 'phish');
      // Both requests from one click, as a page would make them; the events say how each ended.
      await evalOn(d, top.page, `(() => {
        window.__asked = new Promise((resolve) => {
          const out = {};
          const done = (k, v) => { out[k] = v; if ('fullscreen' in out && 'pointerLock' in out) resolve(out); };
          document.addEventListener('pointerlockchange', () => done('pointerLock', document.pointerLockElement ? 'locked' : 'unlocked'));
          document.addEventListener('pointerlockerror', () => done('pointerLock', 'refused'));
          document.addEventListener('click', () => {
            // With the API turned off the method is not there at all.
            const el = document.documentElement;
            let asked;
            try {
              asked = typeof el.requestFullscreen === 'function' ? el.requestFullscreen() : Promise.reject(new Error('absent'));
            } catch (e) {
              asked = Promise.reject(e);
            }
            asked.then(() => done('fullscreen', 'granted'), (e) => done('fullscreen', e.message === 'absent' ? 'absent' : e.name));
            document.body.requestPointerLock();
          }, { once: true });
        });
        return true;
      })()`);
      const g = await m.geometry();
      await s.xdotool('windowactivate', '--sync', await m.waitForWindow());
      await s.xdotool('mousemove', String(g.x + g.width / 2), String(g.y + g.height / 2), 'click', '1');
      const asked = await evalOn(d, top.page, 'window.__asked');
      const fullscreenElement = await evalOn(d, top.page, 'String(document.fullscreenElement)');
      const state = (await s.run('xprop', ['-id', await m.waitForWindow(), '_NET_WM_STATE'])).stdout;
      t.diagnostic(`top-level page: full screen ${asked.fullscreen} (element ${fullscreenElement}), pointer lock ${asked.pointerLock}; ${state.trim()}`);
      assert.deepEqual(asked, { fullscreen: 'absent', pointerLock: 'refused' });
      assert.equal(fullscreenElement, 'null');
      assert.doesNotMatch(state, /_NET_WM_STATE_FULLSCREEN/);
    });
  });

  test('a framed third party asking for a password gets no dialog: its request goes on without one', async (t) => {
    await withMirvolt(t, { launch: false }, async ({ s, d }) => {
      const m = await launchMirvolt(s, d, { env: TRACE });
      cleanup(t, m);
      const tp = await startThirdParty(d);
      cleanup(t, tp);
      await d.waitFor(FRAME_LOAD, { timeout: 20000 });
      // A dialog would hold the frame's load until someone answered it; answered without
      // credentials, the 401 page itself is shown and says so.
      d.command({ do: 'eval', code: `(() => { const f = document.createElement('iframe'); f.src = ${JSON.stringify(tp.origin)} + '/sign-in'; document.body.append(f); return true; })()` });
      const shown = await d.waitFor((r) => r.kind === 'message' && r.data?.type === 'sign-in-page', { timeout: 30000 });
      assert.equal(shown.origin, tp.origin);
      // The trace line and the page's report travel by different pipes: wait for the line.
      await m.proc.when(() => /^mirvolt: sign-in request from 127\.0\.0\.1 answered without credentials under mirvolt:\/\/localhost$/m.test(m.stderr()),
        { timeout: 10000, what: 'the third party\u2019s sign-in request answered without credentials' });
    });
  });

  test('a dashboard behind HTTP authentication is signed in through the engine\u2019s dialog', async (t) => {
    await withMirvolt(t, { launch: false }, async ({ s, d }) => {
      await d.configure({ signIn: 'ann:s3cret' });
      const m = await launchMirvolt(s, d, { env: TRACE });
      cleanup(t, m);
      await m.proc.when(() => /sign-in request from dashboard\.test left to the engine under mirvolt:\/\/localhost/.test(m.stderr()),
        { timeout: 20000, what: 'the dashboard\u2019s sign-in request' });
      // The dialog takes the keyboard: user name, Tab, password, Enter.
      await s.xdotool('windowactivate', '--sync', await m.waitForWindow());
      await s.xdotool('type', '--delay', '20', 'ann');
      await s.xdotool('key', 'Tab');
      await s.xdotool('type', '--delay', '20', 's3cret');
      await s.xdotool('key', 'Return');
      const load = await d.waitFor(FRAME_LOAD, { timeout: 20000 });
      assert.match(load.href, /^https:\/\/dashboard\.test:48443\//);
    });
  });

  // A live board allocates for every update; on a machine with many gigabytes the engine would
  // let its script heap grow for hours before a full collection.
  for (const { env, expected } of [
    { env: {}, expected: os.totalmem() > 2 ** 30 ? ['JSC_forceRAMSize=1073741824'] : [] },
    { env: { JSC_forceRAMSize: '0' }, expected: ['JSC_forceRAMSize=0'] },
  ]) {
    test(`the web process sizes its script heap ${env.JSC_forceRAMSize ? 'as the user set it' : 'as for 1 GiB of RAM'}`, async (t) => {
      await withMirvolt(t, { env }, async ({ d, m }) => {
        await d.waitFor(FRAME_LOAD, { timeout: 30000 });
        const [web] = engineProcesses(m.pid, 'web');
        const environ = fs.readFileSync(`/proc/${web.pid}/environ`, 'utf8').split('\0');
        assert.deepEqual(environ.filter((v) => v.startsWith('JSC_')), expected);
      });
    });
  }

  test('Tab moves through links as well as form controls', async (t) => {
    await withMirvolt(t, {}, async ({ s, d, m }) => {
      await d.waitFor(FRAME_LOAD, { timeout: 20000 });
      // Keyboard focus into the web view and its frame, as a user's click gives it.
      const win = await m.waitForWindow();
      const g = await m.geometry();
      await s.xdotool('windowactivate', '--sync', win);
      await s.xdotool('mousemove', String(g.x + g.width - 20), String(g.y + g.height - 20), 'click', '1');
      await d.eval(`(() => {
        document.body.insertAdjacentHTML('afterbegin',
          '<a id="tab-1" href="#one">one</a><a id="tab-2" href="#two">two</a><input id="tab-3">');
        window.focus();
        document.getElementById('tab-1').focus();
        return document.activeElement.id;
      })()`);
      await s.xdotool('key', 'Tab');
      await d.eval(`new Promise((res) => document.activeElement.id === 'tab-2' ? res() : document.addEventListener('focusin', res, { once: true }))`);
      assert.equal(await d.eval('document.activeElement.id'), 'tab-2');
    });
  });

  test('audio may start without a user gesture', async (t) => {
    await withMirvolt(t, {}, async ({ d }) => {
      await d.waitFor(FRAME_LOAD, { timeout: 20000 });
      // A short silent WAV made in the page; the play() promise tells whether a gesture was needed.
      const outcome = await d.eval(`(() => {
        const rate = 8000, n = 800, buf = new ArrayBuffer(44 + n), v = new DataView(buf);
        const w = (o, s) => [...s].forEach((c, i) => v.setUint8(o + i, c.charCodeAt(0)));
        w(0, 'RIFF'); v.setUint32(4, 36 + n, true); w(8, 'WAVEfmt '); v.setUint32(16, 16, true);
        v.setUint16(20, 1, true); v.setUint16(22, 1, true); v.setUint32(24, rate, true);
        v.setUint32(28, rate, true); v.setUint16(32, 1, true); v.setUint16(34, 8, true);
        w(36, 'data'); v.setUint32(40, n, true);
        for (let i = 0; i < n; i++) v.setUint8(44 + i, 128);
        const audio = new Audio(URL.createObjectURL(new Blob([buf], { type: 'audio/wav' })));
        return audio.play().then(() => 'playing', (e) => e.name);
      })()`, { timeout: 60000 });  // the first playback in a fresh home builds the media registry
      assert.notEqual(outcome, 'NotAllowedError');
    });
  });

  test('a drag over the web view is the shell\u2019s: the shell reports it, neither page sees drag events', async (t) => {
    await withMirvolt(t, { launch: false }, async ({ s, d }) => {
      const m = await launchMirvolt(s, d, { env: TRACE });
      cleanup(t, m);
      await d.waitFor(FRAME_LOAD, { timeout: 20000 });
      // A link in the dashboard to drag from: the engine starts a real drag of it, which the
      // web view itself then receives as a drop target.
      const box = await d.eval(`(() => {
        window.__drag = { dragstart: 0, dragenter: 0, dragover: 0, drop: 0 };
        for (const k of Object.keys(window.__drag)) document.addEventListener(k, () => { window.__drag[k]++; }, true);
        const a = document.createElement('a');
        a.href = location.origin + '/dragged';
        a.textContent = 'drag me';
        a.style.cssText = 'position:fixed;left:100px;top:100px;font-size:40px;z-index:10;background:#ff0';
        document.body.append(a);
        const r = a.getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2, w: innerWidth, h: innerHeight };
      })()`);
      const win = await m.waitForWindow();
      const g = await m.geometry();
      // The frame sits 1px inside the web view, which is at the bottom of the window.
      const viewTop = g.height - (box.h + 2);
      const x = Math.round(box.x + 1);
      const y = Math.round(viewTop + box.y + 1);
      await s.xdotool('mousemove', '--window', win, String(x), String(y), 'mousedown', '1');
      for (let i = 1; i <= 10; i++) await s.xdotool('mousemove', '--window', win, String(x + i * 30), String(y + i * 20));
      await s.xdotool('mouseup', '1');
      await m.proc.when(() => /drag (drop|leave) at/.test(m.stderr()), { timeout: 10000, what: 'the end of the shell\u2019s drag' });
      const counts = await d.eval('window.__drag');
      assert.ok(counts.dragstart >= 1, `the drag started: ${JSON.stringify(counts)}`);
      assert.deepEqual({ ...counts, dragstart: 0 }, { dragstart: 0, dragenter: 0, dragover: 0, drop: 0 });
      assert.match(m.stderr(), /drag enter at \d+,\d+/);
      // The drop's position is measured from the web view's top left corner.
      const [, dx, dy] = m.stderr().match(/drag drop at (\d+),(\d+)/);
      assert.ok(Math.abs(Number(dx) - (x + 300)) <= 2 && Math.abs(Number(dy) - (y + 200 - viewTop)) <= 2,
        `drop at ${dx},${dy}, pointer at ${x + 300},${y + 200 - viewTop}`);
    });
  });
});

describe('failures', { concurrency: TEST_CONCURRENCY }, () => {
  test('with the dashboard unreachable the window still opens and the host page writes no message of its own', async (t) => {
    await withMirvolt(t, { dashboard: false }, async ({ s, m }) => {
      await m.waitForWindow();
      // The frame's load fails at once (no such host); the page then stays as the engine left it.
      await s.screenshot(`${t.name.replace(/\W+/g, '_')}.png`);
      assert.equal(m.stdoutLines().filter((l) => /retry|unreachable|error/i.test(l)).length, 0, m.stdoutLines().join('\n'));
    });
  });
});
