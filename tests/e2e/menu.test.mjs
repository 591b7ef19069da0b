// The application menu and the window lifecycle in a real X session: the shortcuts, the About
// dialog, the edit shortcuts inside the dashboard frame, quitting and the second launch.
//
// Keys are typed through XTEST into the focused window (xdotool key without --window): GTK 3
// reads the keyboard through XInput 2 and ignores core key events sent to a window with
// XSendEvent, so `xdotool key --window` never reaches the application.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { launchMirvolt, withMirvolt, TEST_CONCURRENCY } from './harness.mjs';
import { FRAME_LOAD } from './lib/expected.mjs';
import { poll } from './lib/process.mjs';
import { settled } from './lib/screen.mjs';

const startupReports = (stderr) => stderr.split('\n').filter((l) => l.startsWith('mirvolt:'));

async function press(s, win, keys) {
  await s.xdotool('windowactivate', '--sync', win);
  await s.xdotool('key', '--clearmodifiers', keys);
}

/** The ICCCM state of a client window: 'Normal', 'Iconic', or null when it is not managed. */
async function wmState(s, win) {
  const out = await s.run('xprop', ['-id', win, 'WM_STATE']);
  const m = out.stdout.match(/window state: (\w+)/);
  return m ? m[1] : null;
}

/** Client windows with exactly this name that are on screen or minimised. */
async function windowsNamed(s, name) {
  const r = await s.run('xdotool', ['search', '--name', `^${name}$`]);
  const out = [];
  for (const id of r.stdout.split('\n').filter(Boolean)) {
    const state = await wmState(s, id);
    if (state === 'Normal' || state === 'Iconic') out.push(id);
  }
  return out;
}

const waitFor = (what, fn, { timeout = 10000 } = {}) => poll(fn, { timeout, interval: 100, what });

// Clicks into the dashboard's "Shift note" text field, so that the keyboard focus is in the
// frame as a user would put it there, and selects its first word.
async function focusNoteField(s, d, m) {
  const win = await m.waitForWindow();
  await d.waitFor(FRAME_LOAD, { timeout: 20000 });
  const g = await m.geometry();
  const bar = await m.menuBarHeight();
  const r = await d.eval(`(() => { const r = document.getElementById('note').getBoundingClientRect();
    return { x: r.left + 20, y: r.top + r.height / 2 }; })()`);
  // The frame sits in the web view behind the host page's 1px border.
  await s.xdotool('windowactivate', '--sync', win);
  await s.xdotool('mousemove', '--sync', Math.round(g.x + 1 + r.x), Math.round(g.y + bar + 1 + r.y), 'click', '1');
  await d.eval(`(async () => {
    const input = document.getElementById('note');
    while (document.activeElement !== input) await new Promise((r) => setTimeout(r, 20));
    input.setSelectionRange(0, 6);
  })()`);
  return win;
}

// Resolves in the dashboard page once the key `key` comes up there: by then the key's press,
// and whatever the application did with it, is done.
function keyUpSeen(d, key, code = '') {
  return d.eval(`new Promise((resolve) => {
    ${code}
    addEventListener('keyup', function up(e) {
      if (e.key !== ${JSON.stringify(key)}) return;
      removeEventListener('keyup', up, true);
      const input = document.getElementById('note');
      resolve({ start: input.selectionStart, end: input.selectionEnd, length: input.value.length,
                seen: window.__seen || [] });
    }, true);
  })`);
}

describe('application menu and window lifecycle', { concurrency: TEST_CONCURRENCY }, () => {
  test('Ctrl+W closes the window and ends the process with status 0, asking nothing', async (t) => {
    await withMirvolt(t, {}, async ({ s, d, m }) => {
      const win = await m.waitForWindow();
      await d.waitFor(FRAME_LOAD, { timeout: 20000 });
      await press(s, win, 'ctrl+w');
      assert.deepEqual(await m.waitForExit(), { code: 0, signal: null });
      assert.deepEqual(startupReports(m.stderr()), []);
    });
  });

  // [case, how Ctrl+Q is pressed]. With Caps Lock on, the key is an upper-case Q; the keys go
  // down and up one by one, as `key` would undo the lock to type a lower-case q.
  const CTRL_Q = [
    ['', (s, win) => press(s, win, 'ctrl+q')],
    [', Caps Lock on', async (s, win) => {
      await s.xdotool('windowactivate', '--sync', win);
      await s.xdotool('keydown', 'Caps_Lock', 'keyup', 'Caps_Lock');
      await s.xdotool('keydown', 'Control_L', 'keydown', 'q', 'keyup', 'q', 'keyup', 'Control_L');
    }],
  ];
  for (const [name, pressCtrlQ] of CTRL_Q) {
    test(`Ctrl+Q quits with status 0 even while the page takes every key for itself${name}`, async (t) => {
      await withMirvolt(t, {}, async ({ s, d, m }) => {
        const win = await focusNoteField(s, d, m);
        await d.eval(`addEventListener('keydown', (e) => e.preventDefault(), true); true`);
        await pressCtrlQ(s, win);
        assert.deepEqual(await m.waitForExit(), { code: 0, signal: null });
        assert.deepEqual(startupReports(m.stderr()), []);
      });
    });
  }

  // A minimised window has no keyboard focus on this desktop, so no key can reach it; the
  // desktop quits such an application through its "quit" action on the session bus (a dock's or
  // task list's Quit), the same action the Quit item and Ctrl+Q run.
  test('quitting while the window is minimised ends the process with status 0', async (t) => {
    await withMirvolt(t, {}, async ({ s, d, m }) => {
      const win = await m.waitForWindow();
      await d.waitFor(FRAME_LOAD, { timeout: 20000 });
      await s.xdotool('windowminimize', '--sync', win);
      // The window manager sets the state a moment after the window is unmapped.
      assert.equal(await settled(() => wmState(s, win), (state) => state === 'Iconic'), 'Iconic');
      const r = await s.run('gapplication', ['action', 'co.mirvolt.app', 'quit']);
      assert.equal(r.code, 0, r.stderr);
      assert.deepEqual(await m.waitForExit(), { code: 0, signal: null });
    });
  });

  test('About opens a modal "About Mirvolt" dialog over the window, and Escape closes it', async (t) => {
    await withMirvolt(t, {}, async ({ s, d, m }) => {
      const win = await m.waitForWindow();
      await d.waitFor(FRAME_LOAD, { timeout: 20000 });
      // F10 opens the menu bar's first menu, the application menu; its first item is About.
      await press(s, win, 'F10');
      await s.xdotool('key', 'Down', 'Return');
      const [about] = await waitFor('the About dialog', async () => {
        const ids = await windowsNamed(s, 'About Mirvolt');
        return ids.length ? ids : null;
      });
      const props = (await s.run('xprop', ['-id', about, 'WM_TRANSIENT_FOR', '_NET_WM_STATE'])).stdout;
      assert.match(props, new RegExp(`WM_TRANSIENT_FOR\\(WINDOW\\): window id # 0x${Number(win).toString(16)}\\b`));
      assert.match(props, /_NET_WM_STATE_MODAL/);
      // Name, version, no copyright and the logo are checked on the dialog widget itself in
      // tests/gtk/menu_bar_test.cpp; the window system sees its title.
      await s.xdotool('windowactivate', '--sync', about);
      await s.xdotool('key', 'Escape');
      await waitFor('the About dialog to close', async () => (await windowsNamed(s, 'About Mirvolt')).length === 0);
      assert.equal(m.proc.exit, null);
    });
  });

  test('Ctrl+C in a text field of the dashboard frame puts the selection on the clipboard', async (t) => {
    await withMirvolt(t, {}, async ({ s, d, m }) => {
      const win = await focusNoteField(s, d, m);
      const copied = d.eval(`new Promise((resolve) => document.addEventListener('copy', () => resolve(true), { once: true }))`);
      await press(s, win, 'ctrl+c');
      assert.equal(await copied, true);
      const text = await waitFor('the clipboard', async () => {
        const r = await s.run('xclip', ['-o', '-selection', 'clipboard']);
        return r.code === 0 && r.stdout ? r.stdout : null;
      });
      assert.equal(text, 'Deploy');
    });
  });

  test('a shortcut the page handles itself stays the page\'s; without its handler the key selects all', async (t) => {
    await withMirvolt(t, {}, async ({ s, d, m }) => {
      const win = await focusNoteField(s, d, m);
      // The page takes Ctrl+A: neither the engine nor the menu's Select All may act on it.
      let seen = keyUpSeen(d, 'a', `window.__seen = [];
        window.__takeA = (e) => { if (e.ctrlKey && e.key === 'a') { window.__seen.push('ctrl+a'); e.preventDefault(); } };
        addEventListener('keydown', window.__takeA, true);`);
      await press(s, win, 'ctrl+a');
      let after = await seen;
      assert.deepEqual(after.seen, ['ctrl+a']);
      assert.deepEqual([after.start, after.end], [0, 6]);

      seen = keyUpSeen(d, 'a', `removeEventListener('keydown', window.__takeA, true); window.__seen = [];`);
      await press(s, win, 'ctrl+a');
      after = await seen;
      assert.deepEqual([after.start, after.end], [0, after.length]);
    });
  });

  test('a second launch opens no second window, exits with 0 and leaves the minimised window minimised', async (t) => {
    await withMirvolt(t, {}, async ({ s, d, m }) => {
      const win = await m.waitForWindow();
      await d.waitFor(FRAME_LOAD, { timeout: 20000 });
      await s.xdotool('windowminimize', '--sync', win);
      // The window manager sets the state a moment after the window is unmapped.
      assert.equal(await settled(() => wmState(s, win), (state) => state === 'Iconic'), 'Iconic');

      const second = await launchMirvolt(s, d);
      t.after(() => second.stop());
      assert.deepEqual(await second.waitForExit(), { code: 0, signal: null });
      assert.deepEqual(startupReports(second.stderr()), []);

      // The second launch only sent an activation to the running one and did not wait for it
      // to be handled. A call answered on the running instance's main thread, sent after it,
      // is answered only once the activation before it has been handled.
      const r = await s.run('gdbus', ['call', '--session', '--dest', 'co.mirvolt.app', '--object-path',
        '/co/mirvolt/app', '--method', 'org.gtk.Actions.List']);
      assert.equal(r.code, 0, r.stderr);
      assert.match(r.stdout, /'quit'/);

      assert.equal(m.proc.exit, null);
      assert.deepEqual(await windowsNamed(s, 'Mirvolt'), [win]);
      assert.equal(await wmState(s, win), 'Iconic');
    });
  });
});
