// The dashboard's own windows: in the build with MIRVOLT_DASHBOARD_WINDOWS (the test build's
// mirvolt-windows-downloads), each way a page asks for a new window on the dashboard's origin,
// when the user's click asks, opens a second Mirvolt window with that page on top, whose opener
// can reach it; an address elsewhere gets the notice with "Open in Browser"; a script without a
// click gets nothing, however many it asks for. In the build without it (the default), each way
// gets the notice, window.open('') included, whose address its opener sets afterwards.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { describe, test } from 'node:test';

import { BIN, cleanup, launchMirvolt, withMirvolt, TEST_CONCURRENCY, WINDOWS_BIN } from './harness.mjs';
import { DARK_QUERY, FRAME_LOAD, TRACE } from './lib/expected.mjs';
import { run } from './lib/process.mjs';
import { settled } from './lib/screen.mjs';
import { clickButton, clickElement, installBrowser, noticesShown, waitForNotice } from './lib/window_notice.mjs';

const NO_WINDOWS = 'Mirvolt does not open new windows';

/** The program's visible top-level windows titled "Mirvolt" (not its dialogs), by X id. */
async function mirvoltWindows(s, m) {
  const r = await run('xdotool', ['search', '--all', '--onlyvisible', '--pid', String(m.pid), '--name', '.'], { env: s.env });
  const ids = [];
  for (const id of r.stdout.split('\n').filter(Boolean)) {
    const t = await run('xprop', ['-id', id, '_NET_WM_NAME'], { env: s.env });
    if (/_NET_WM_NAME\(UTF8_STRING\) = "Mirvolt"$/m.test(t.stdout)) ids.push(id);
  }
  return ids;
}

const waitForWindows = (s, m, count) =>
  settled(() => mirvoltWindows(s, m), (ids) => ids.length === count, { timeout: 30000 }).then((ids) => {
    assert.equal(ids.length, count, `${count} Mirvolt windows`);
    return ids;
  });

/** The load report of a page of the dashboard in a window of its own whose address has `mark`. */
const ownWindowLoad = (mark) => (r) => r.kind === 'load' && !r.inFrame && r.href.includes(mark);

// Each way a page asks for a new window, from the user's click in the dashboard frame; `url` is
// the address the new window is asked to show.
const WAYS = [
  { name: 'a target=_blank link', click: (url) => ({ attributes: { href: url, target: '_blank' } }) },
  {
    name: 'a form aimed at a new window',
    click: (url) => ({
      tag: 'button',
      text: 'send',
      // A GET form's fields are its address's query.
      script: `const u = new URL(${JSON.stringify(url)}); const f = document.createElement('form');
        f.method = 'get'; f.target = '_blank'; f.action = u.origin + u.pathname;
        for (const [name, value] of u.searchParams) {
          const field = document.createElement('input');
          field.type = 'hidden'; field.name = name; field.value = value; f.append(field);
        }
        document.body.append(f); f.submit();`,
    }),
  },
  { name: 'window.open(url)', click: (url) => ({ tag: 'button', script: `window.open(${JSON.stringify(url)})` }) },
  {
    name: "window.open('') that the opener navigates once a request returns",
    click: (url) => ({
      tag: 'button',
      script: `const w = window.open(''); fetch('/?answer').then(() => { w.location = ${JSON.stringify(url)}; });`,
    }),
  },
];

describe('new windows of the dashboard', { concurrency: TEST_CONCURRENCY }, () => {
  test('with the option on, each way opens a window of its own on the dashboard\u2019s origin, and the opener reaches it', async (t) => {
    await withMirvolt(t, { launch: false }, async ({ s, d }) => {
      const m = await launchMirvolt(s, d, { bin: WINDOWS_BIN, env: TRACE });
      cleanup(t, m);
      await waitForWindows(s, m, 1);
      for (const [i, way] of WAYS.entries()) {
        const mark = `own-window-${i}`;
        await clickElement(s, m, d, way.click(`${d.origin}/?page=${mark}`));
        const load = await d.waitFor(ownWindowLoad(mark), { timeout: 30000 });
        await waitForWindows(s, m, 2 + i);
        t.diagnostic(`${way.name}: page ${load.page} in a window of its own`);
      }
      // The opener relation holds both ways: the new page has its opener and can post to it.
      const sent = await d.eval(`window.opener && window.top === window
        ? (window.opener.postMessage('hello opener', '*'), location.search) : new Promise(() => {})`);
      const got = await d.waitFor((r) => r.kind === 'message' && r.data === 'hello opener', { timeout: 20000 });
      assert.equal(got.origin, d.origin, `posted by ${sent}`);
      assert.equal(noticesShown(m).filter((n) => n.text === NO_WINDOWS).length, 0, 'no notice');
      // Closing one window closes only that one; Quit ends them all.
      const [first, ...others] = await mirvoltWindows(s, m);
      await run('wmctrl', ['-i', '-c', others.at(-1)], { env: s.env });
      await waitForWindows(s, m, WAYS.length);
      assert.equal(m.proc.exit, null, 'the program still runs');
      await m.key('ctrl+q');
      assert.deepEqual(await m.waitForExit({ timeout: 20000 }), { code: 0, signal: null });
      t.diagnostic(`first window ${first} and ${others.length} more`);
    });
  });

  test('with the option on, a page’s window follows the desktop’s dark preference as the first does', async (t) => {
    await withMirvolt(t, { theme: 'dark', launch: false }, async ({ s, d }) => {
      const m = await launchMirvolt(s, d, { bin: WINDOWS_BIN, env: TRACE });
      cleanup(t, m);
      await waitForWindows(s, m, 1);
      assert.equal(await d.eval(`window.top === window ? new Promise(() => {}) : ${DARK_QUERY}`), true, 'the frame sees dark');
      await clickElement(s, m, d, WAYS[2].click(`${d.origin}/?page=dark`));
      await d.waitFor(ownWindowLoad('dark'), { timeout: 30000 });
      await waitForWindows(s, m, 2);
      assert.equal(await d.eval(`window.top === window ? ${DARK_QUERY} : new Promise(() => {})`), true, 'the new window sees dark');
    });
  });

  test('with the option on, closing the first window leaves a page’s window working, the host page in it too', async (t) => {
    await withMirvolt(t, { launch: false }, async ({ s, d }) => {
      const m = await launchMirvolt(s, d, { bin: WINDOWS_BIN, env: TRACE });
      cleanup(t, m);
      const [first] = await waitForWindows(s, m, 1);
      await clickElement(s, m, d, WAYS[0].click(`${d.origin}/?page=stays`));
      await d.waitFor(ownWindowLoad('stays'), { timeout: 30000 });
      await waitForWindows(s, m, 2);
      await run('wmctrl', ['-i', '-c', first], { env: s.env });
      await waitForWindows(s, m, 1);
      // The page's window shares the first window's content manager, and with it the bridge's
      // handler: the host page loaded there talks to it after the first window has gone.
      const loads = d.reports().filter(FRAME_LOAD).length;
      d.command({ do: 'eval', code: `if (window.top === window) location.href = 'mirvolt://localhost/'` });
      await d.waitFor((r) => FRAME_LOAD(r) && d.reports().filter(FRAME_LOAD).indexOf(r) >= loads, { timeout: 30000 });
      assert.equal(m.proc.exit, null, 'the program still runs');
      const [left] = await mirvoltWindows(s, m);
      await run('wmctrl', ['-i', '-c', left], { env: s.env });
      assert.deepEqual(await m.waitForExit({ timeout: 20000 }), { code: 0, signal: null }, 'the last window closed ends it');
    });
  });

  for (const c of [
    { name: 'with the option on, an address elsewhere', bin: WINDOWS_BIN, url: () => 'https://elsewhere.test/report?id=7' },
    { name: 'with the option off, an address on the dashboard\u2019s origin', bin: BIN, url: (d) => `${d.origin}/?page=elsewhere` },
  ]) {
    test(`${c.name}: each way gets the notice, whose "Open in Browser" hands on that address`, async (t) => {
      await withMirvolt(t, { launch: false }, async ({ s, d }) => {
        const opened = installBrowser(s);
        const m = await launchMirvolt(s, d, { bin: c.bin, env: TRACE });
        cleanup(t, m);
        await waitForWindows(s, m, 1);
        const target = c.url(d);
        for (const [i, way] of WAYS.entries()) {
          const from = noticesShown(m).length;
          await clickElement(s, m, d, way.click(`${target}&way=${i}`));
          const notice = await waitForNotice(m, (text) => text === NO_WINDOWS, { from });
          assert.ok(notice.button, `${way.name}: Open in Browser`);
          await clickButton(s, m, notice);
          const got = await settled(() => (fs.existsSync(opened) ? fs.readFileSync(opened, 'utf8') : ''),
            (v) => v.split('\n').length > i + 1, { timeout: 30000 });
          assert.equal(got.split('\n')[i], `${target}&way=${i}`, way.name);
        }
        assert.deepEqual(await mirvoltWindows(s, m), [await m.waitForWindow()], 'one window');
        assert.equal(d.reports().filter((r) => r.kind === 'load' && !r.inFrame).length, 0, 'no page outside the frame');
      });
    });
  }

  test('with the option on, a flood of scripted window.open and new-window links opens nothing, and the next click opens one', async (t) => {
    await withMirvolt(t, { launch: false }, async ({ s, d }) => {
      const m = await launchMirvolt(s, d, { bin: WINDOWS_BIN, env: TRACE });
      cleanup(t, m);
      await waitForWindows(s, m, 1);
      await d.waitFor(FRAME_LOAD);
      const opened = await d.eval(`(() => {
        if (window.top === window) return new Promise(() => {});
        let opened = 0;
        for (let i = 0; i < 1000; i++) if (window.open(location.origin + '/?flood=' + i) !== null) opened++;
        for (let i = 0; i < 300; i++) if (window.open('', 'blank' + i) !== null) opened++;
        for (let i = 0; i < 300; i++) {
          const a = document.createElement('a');
          a.href = location.origin + '/?flood-link=' + i;
          a.target = '_blank';
          a.click();
        }
        return opened;
      })()`);
      assert.equal(opened, 0, 'window.open returns null');
      await clickElement(s, m, d, WAYS[2].click(`${d.origin}/?page=after-flood`));
      await d.waitFor(ownWindowLoad('after-flood'), { timeout: 30000 });
      await waitForWindows(s, m, 2);
      const outside = d.reports().filter((r) => r.kind === 'load' && !r.inFrame);
      assert.deepEqual(outside.map((r) => new URL(r.href).search), ['?page=after-flood'], 'only the click\u2019s page');
      assert.equal(noticesShown(m).length, 0, 'no notice');
    });
  });
});
